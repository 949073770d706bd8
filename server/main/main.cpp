// kestrava-server's entry point, apart from the server so that a fuzz target can link the rest.
// Pairs with server/sServer.cpp (RunServer).
#include "server/sServer.h"

int main(int argc, char** argv) { return server::RunServer(argc, argv); }

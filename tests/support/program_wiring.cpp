// Wires the program's handlers, layers and router targets once before any test runs, as
// KestravaMain does at start, so that each test sees the program's own dispatch and frame.
#include <gtest/gtest.h>

#include "app/sWiring.h"

namespace {

class ProgramWiring : public ::testing::Environment {
public:
    void SetUp() override { WireProgram(); }
};

[[maybe_unused]] ::testing::Environment* const wiring = ::testing::AddGlobalTestEnvironment(new ProgramWiring);

}  // namespace

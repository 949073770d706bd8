// placeholder while the backend is written

"""Compiler options the project's own code is built with, as in CMake."""

# Warnings are errors for the project's own code only.
WARNINGS = ["-Wall", "-Wextra", "-Wpedantic", "-Wshadow", "-Werror"]

/*
 * Hands the process's arguments to cli::main and returns its result as the exit status.
 */
#include "cli/ParlentoApp.hpp"

int main(int argc, char **argv) { return cli::main(argc, argv); }

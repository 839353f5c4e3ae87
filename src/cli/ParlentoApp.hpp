#pragma once

namespace cli {

/// The process entry: runs the program with the command line and ends the process with its status.
int main(int argc, char **argv);

} // namespace cli

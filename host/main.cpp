/*
 * Starts the program and returns the exit code of run.
 */
#include "app/host_app.h"

namespace quorlin_writer {
int main(int argc, char** argv) { return run(argc, argv); }
}  // namespace quorlin_writer

int main(int argc, char** argv) { return quorlin_writer::main(argc, argv); }

// A stand-in for the MP3 encoder, for tests that need behaviour the real one does not show on
// demand. It takes the encoder's command line (options, then the source and the destination)
// and reads the source as a script, one command a line:
//   err TEXT    writes TEXT to standard error ("\n" in TEXT is a line break)
//   out TEXT    writes TEXT to standard output
//   sleep MS    waits MS milliseconds
//   exit CODE   ends with exit code CODE
//   empty       empties the destination
//   remove      removes the destination
// Before the script it writes the destination: "pid" and its process id, then each argument it
// got on a line of its own. It ends with 0 after the last command. "--version" prints a version
// line without a web address.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace {
void Write(int stream, std::string text) {
  for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, 1, '\n');
  for (size_t done = 0; done < text.size();) {
    const ssize_t written = write(stream, text.data() + done, text.size() - done);
    if (written <= 0) return;
    done += static_cast<size_t>(written);
  }
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    Write(STDOUT_FILENO, "Stand-in encoder version 0.1\\n");
    return 0;
  }
  if (argc < 3) return 2;
  std::ofstream destination(argv[argc - 1]);
  destination << "pid " << getpid() << "\n";
  for (int i = 1; i < argc; ++i) destination << argv[i] << "\n";
  destination.close();

  std::ifstream script(argv[argc - 2]);
  if (!script) {
    Write(STDERR_FILENO, "cannot read the source\\n");
    return 1;
  }
  for (std::string line; std::getline(script, line);) {
    const size_t blank = line.find(' ');
    const std::string command = line.substr(0, blank);
    const std::string argument = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (command == "err")
      Write(STDERR_FILENO, argument);
    else if (command == "out")
      Write(STDOUT_FILENO, argument);
    else if (command == "sleep")
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argument)));
    else if (command == "exit")
      return std::stoi(argument);
    else if (command == "empty")
      std::ofstream{argv[argc - 1], std::ios::trunc};
    else if (command == "remove")
      std::remove(argv[argc - 1]);
  }
  return 0;
}

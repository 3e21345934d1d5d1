#include "tools/audit/password_prompt.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace qasirola::tools {
namespace {

termios savedTerminal;

// Ctrl-C while echo is off must not leave the user's terminal silent.
void restoreTerminalAndExit(int) {
  tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
  _exit(2);
}

std::string readLine() {
  std::string line;
  line.reserve(256);  // keeps the password in one buffer that the caller wipes
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

std::string readRecoveryPassword() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return readLine();

  std::cerr << "Recovery password: " << std::flush;
  struct sigaction onInterrupt {};
  onInterrupt.sa_handler = restoreTerminalAndExit;
  struct sigaction previous {};
  sigaction(SIGINT, &onInterrupt, &previous);
  termios silent = savedTerminal;
  silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);

  std::string password = readLine();

  tcsetattr(STDIN_FILENO, TCSAFLUSH, &savedTerminal);
  sigaction(SIGINT, &previous, nullptr);
  std::cerr << '\n';
  return password;
}

}  // namespace qasirola::tools

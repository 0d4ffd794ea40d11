#include <cstdio>
#include <cstring>

// The installer's workflow is not built yet; it only explains how it will be used.
int main(int argc, char** argv) {
  const bool help = argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
  std::printf(
      "Usage: zenquill-installer [--help]\n"
      "Installs Zenquill for this user, registers it to start at login, starts it and checks that it runs.\n");
  return help ? 0 : 2;
}

// Entry point of the web page, the browser's main.cpp: the browser build has no
// headless front end (its PNG writer needs libpng) and no host options. The
// page passes the words of the command tail (from its address: the scene and
// "nogui"); the DOS current directory is the page's kept folder and the data
// folder comes with the page.
#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <string>

#include "frontend/web/saved_files.h"
#include "frontend/web/web_host.h"
#include "platform/host_dos_files.h"
#include "program/program_run.h"

// The page's side (web_library.js).
extern "C" void retroray_program_ended(int status);

namespace {

// Set up by the page before the program starts: its kept folder (the saves of
// earlier visits and the example scenes) and the data folder.
constexpr const char* kCurrentDir = "/dos";
constexpr const char* kDataDir = "/data";

int Run(const std::string& commandTail) {
  platform::HostDosFiles hostFiles(kCurrentDir, kDataDir);
  frontend::SavedFiles files(hostFiles);
  program::ProgramRun run(files, commandTail, program::DefaultThreads());
  frontend::WebHost host(run.pc);
  return run.Run(host);
}

}  // namespace

int main(int argc, char** argv) {
  // The WebAssembly runtime starts with the file-creation mask 0777, which
  // would leave every file the program saves without read permission; a
  // process on a PC's system starts with 022.
  umask(022);
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }
  int status = 3;
  try {
    status = Run(tail);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "retroray: %s\n", e.what());
  }
  retroray_program_ended(status);
  return status;
}

// A writer for the kill test of FilesTest.cpp: replaces the file it is given with its two
// contents in turn, as fast as it can, until it is killed. It sets the named event once its
// first save is done.
#include <string>

#include "platform/Files.h"
#include "platform/Win.h"

int main(int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string path = argv[1];
  const std::string contents[] = {argv[2], argv[3]};
  HANDLE started = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[4]);
  if (!started) return 3;
  for (unsigned i = 0;; ++i) {
    if (platform::ReplaceFileContents(path, contents[i % 2]) != platform::FileError::None) return 1;
    if (i == 0) SetEvent(started);
  }
}

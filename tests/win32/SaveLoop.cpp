// A writer for the kill test of FilesTest.cpp: replaces the file it is given with its two
// contents in turn, as fast as it can, until it is killed. It sets the named event once its
// first save is done. With "lock" first it instead takes the file's lock, sets the event and
// holds the lock until it is killed.
#include <string>

#include "platform/Files.h"
#include "platform/Win.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "lock") {
    HANDLE held = OpenEventA(EVENT_MODIFY_STATE, FALSE, argv[3]);
    platform::FileLock lock;
    if (!held || platform::LockFile(argv[2], lock) != platform::FileError::None) return 3;
    SetEvent(held);
    for (;;) Sleep(1000);
  }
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

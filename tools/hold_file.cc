// Holds a file open the way a spreadsheet does on Windows, for tests: no
// other process may read, write or delete it meanwhile.
//
//   hold_file FILE MILLISECONDS
//
// Creates "FILE.held" once the file is held, so a test knows when the hold
// began, and removes it when the hold ends. Exits 1 when the file cannot be
// opened.

#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  HANDLE file = CreateFileA(argv[1], GENERIC_READ | GENERIC_WRITE, 0 /* no sharing */, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::string marker = std::string(argv[1]) + ".held";
  HANDLE mark = CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  Sleep(static_cast<DWORD>(std::atol(argv[2])));
  CloseHandle(file);
  DeleteFileA(marker.c_str());
  return 0;
}

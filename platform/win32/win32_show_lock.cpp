// One show at a time in a session: a named mutex in the session's own namespace, held for the
// process's life; Windows lets go of it however the process ends, killed included.
#include "platform/win32/win32_backend.h"
#include "platform/win32/win32_factory.h"

namespace vorlendaze::platform::win32 {

bool TakeShowModeLock() {
  static HANDLE lock = nullptr;
  if (lock != nullptr) return true;
  lock = CreateMutexW(nullptr, FALSE, L"Local\\Vorlendaze.ShowMode");
  const DWORD error = GetLastError();
  // Made by another user's saver in this session, it cannot even be opened: it is taken too.
  if (lock == nullptr) return error != ERROR_ACCESS_DENIED;
  if (error != ERROR_ALREADY_EXISTS) return true;
  CloseHandle(lock);
  lock = nullptr;
  return false;
}

}  // namespace vorlendaze::platform::win32

/*
 * Each call picks the backend set last, or LinkedBackend() while none or null is set.
 */
#include "platform/backend.h"

namespace vorlendaze::platform {
namespace {

Backend* installed = nullptr;

}  // namespace

Backend& CurrentBackend() { return installed != nullptr ? *installed : LinkedBackend(); }

void SetBackend(Backend* backend) { installed = backend; }

}  // namespace vorlendaze::platform

// Everything the saver's unit uses from the toolkit.
#pragma once

#include "platform/core/application.h"
#include "platform/core/controls.h"
#include "platform/core/form_class.h"
#include "platform/core/forms.h"
#include "platform/core/graphics.h"
#include "platform/core/runtime.h"
#include "platform/core/timer.h"
#include "platform/core/types.h"
#include "platform/core/winapi.h"

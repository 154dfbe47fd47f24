// Everything the saver's unit uses from the toolkit.
#pragma once

#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/form_class.h"
#include "toolkit/forms.h"
#include "toolkit/graphics.h"
#include "toolkit/runtime.h"
#include "toolkit/timer.h"
#include "toolkit/types.h"
#include "toolkit/winapi.h"

// Everything that a host of KelvaneNative compiles against. Start with exports.h.
#pragma once

#include <kelvane/application.h>
#include <kelvane/exports.h>
#include <kelvane/host.h>
#include <kelvane/serialport.h>
#include <kelvane/status.h>
#include <kelvane/task.h>

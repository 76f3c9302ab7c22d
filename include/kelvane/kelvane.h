// Everything that a host of KelvaneNative compiles against. Start with exports.h.
#pragma once

#include <kelvane/application.h>
#include <kelvane/exports.h>
#include <kelvane/host.h>
#include <kelvane/layers.h>
#include <kelvane/model.h>
#include <kelvane/records/supports.h>
#include <kelvane/serialport.h>
#include <kelvane/status.h>
#include <kelvane/supports.h>
#include <kelvane/task.h>
#include <kelvane/view.h>

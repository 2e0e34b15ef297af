#pragma once
// Planted: a front end making a recorder of its own instead of asking the service.
#include "record/Recorder.h"

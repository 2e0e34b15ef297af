// A file of the http layer that includes the engines' own headers: allowed.
#include "http/detail/HttpTransfer.h"

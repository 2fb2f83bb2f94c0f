#include "Lib/HttpHelper.h"

#include "Lib/XML/XMLParser.h"

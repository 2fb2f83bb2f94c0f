#include "Outside/Dirview/Dirview.h"

CDirview::~CDirview() = default;

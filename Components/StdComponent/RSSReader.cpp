#include "Components/StdComponent/RSSReader.h"

CRSSReader::CRSSReader(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

void CRSSReader::StartThread()
{
    // The news feed has no address yet: there is nothing to read.
}

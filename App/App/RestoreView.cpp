#include "App/App/RestoreView.h"

CRestoreView::CRestoreView(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

void CRestoreView::RestoreSession() {}

void CRestoreView::RecordOpenDocuments() {}

void CRestoreView::WriteSession() {}

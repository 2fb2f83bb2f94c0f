/*
 * Builds tokens by hand, turns regions into short texts that tests can compare, and lets a test
 * supply the rules of a state as a function. The recorder collects regions in the order they
 * arrive, and Describe renders them for a whole-list comparison. A state's function runs when Init
 * is called, not when the state is added.
 */
#include "TestKit.h"

namespace TestKit {

namespace {

SSynStyle Style(int color)
{
    SSynStyle style;
    style.nFirst = color;
    style.nSecond = 0xFFFFFF;
    style.nFlags = 0;
    return style;
}

} // namespace

bool CTestToken::Accept(wchar_t)
{
    // Takes any character, so the token itself sets no limit on its text.
    return true;
}

CTestToken Tok(int kind, const std::wstring &text, int x, int y, int spaces)
{
    CTestToken token(kind);
    token.m_sText = text;
    token.m_ptStart = CTextPoint(x, y);
    // Tok(kind, L"if", 5, 0, 2) starts at column 5 with its blanks starting at column 3; spaces
    // must not exceed x.
    token.m_ptSpaceStart = CTextPoint(x - spaces, y);
    return token;
}

QString Describe(const SRegion &region)
{
    const QString name = region.m_pKind ? QString::fromStdWString(region.m_pKind->GetName())
                                        : QStringLiteral("-");
    return QStringLiteral("%1 %2,%3-%4,%5")
        .arg(name)
        .arg(region.m_ptStart.x)
        .arg(region.m_ptStart.y)
        .arg(region.m_ptEnd.x)
        .arg(region.m_ptEnd.y);
}

QStringList Describe(const std::vector<SRegion> &regions)
{
    QStringList texts;
    for (const SRegion &region : regions)
        texts << Describe(region);
    return texts;
}

int CRegionRecorder::OnRegion(const SRegion &region)
{
    // Recorded before the callback runs, so the callback already finds the region in the list.
    regions.push_back(region);
    if (onRegion)
        onRegion(region);
    return 0;
}

CTestState::CTestState(CStatesSystemBase *system, InitFn init)
    : CState(system)
    , m_init(std::move(init))
{}

void CTestState::Init()
{
    // An empty function is allowed and leaves the state without rules.
    if (m_init)
        m_init(this, GetRegionMaker());
}

CTestState *CTestStatesSystem::Add(CTestState::InitFn init)
{
    CTestState *state = AddState(new CTestState(this, std::move(init)));
    if (!m_pStartState)
        SetStartState(state);
    return state;
}

SKinds::SKinds()
    : base(L"Test:Base", Style(0x000000))
    , keyword(L"Test:Keyword", Style(0x0000FF))
    , comment(L"Test:Comment", Style(0x008000))
    , string(L"Test:String", Style(0x800000))
    , other(L"Test:Other", Style(0x808080))
{}

} // namespace TestKit

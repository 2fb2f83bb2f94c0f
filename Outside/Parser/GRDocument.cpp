#include "Outside/Parser/GRDocument.h"

#include "Interface/IACManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Lib/GRBase/ColorTarget.h"
#include "Lib/IdleTrim.h"
#include "Lib/Trace.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>

#include "Outside/Parser/DocAreas.h"
#include "Outside/Parser/DocStructure.h"
#include "Outside/Parser/HighlightManager.h"
#include "Outside/Parser/PhpSymbolTree.h"

#include <boost/make_shared.hpp>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;

// --- CGRDocument -------------------------------------------------------------------------

namespace {

std::atomic<CGRDocument::ComponentMaker> s_componentMaker{nullptr};

// The state information of a document, read from its regions at every question.
class CDocStatesInfo final : public IStatesInfo
{
public:
    explicit CDocStatesInfo(CGRDocument &document)
        : m_document(document)
    {}
    std::wstring GetLanguageAt(const CTextPoint &pos) override
    {
        IGRLanguagePart *part = m_document.GetLanguageAt(pos);
        return part ? part->GetName() : std::wstring();
    }
    std::wstring GetWordChars(const std::wstring &language) override
    {
        return DocAreas::WordChars(language);
    }
    std::vector<SLexerState> GetStateStack(const std::wstring &language,
                                           const CTextPoint &pos) override
    {
        m_document.Refresh(false);
        return DocAreas::StateStack(CRegionView(m_document.GetDriver(), pos), language, pos);
    }

private:
    CGRDocument &m_document;
};

} // namespace

CGRDocument::CGRDocument(SDK::IStandartDocument *document, const std::wstring &path)
    : m_pDocument(document)
    , m_sPath(path)
    , m_pParser(boost::make_shared<CDocParser>())
{
    WatchWalkIndex();
    m_pReader = boost::make_shared<CDocReader>(CDocReader::Store());
    FollowText(*m_pReader);
    AddComponent(m_pReader);
    AddComponent(m_pParser);
    m_pParser->SetReader(m_pReader);
    AddAreaComponents(*this);
    m_pStatesInfo = std::make_unique<CDocStatesInfo>(*this);
    m_pStructure = std::make_unique<CDocStructure>(*this);
    // The symbols around a position are those of the language's live symbol tree.
    m_pStructure->SetSymbolSource(
        [this](const std::wstring &language, const Base::CTextPoint &pos) {
            const SemanticParserPtr parser = GetSemanticParser(language);
            const CSymbolRecordTree *tree = parser ? parser->GetSymbolTree() : nullptr;
            return tree ? EnclosingPhpSymbols(*tree, pos) : std::vector<SEnclosingSymbol>();
        });
    AddComponent(boost::make_shared<CHighlightManager>());
    if (ComponentMaker maker = s_componentMaker.load())
        maker(*this);
}

void CGRDocument::SetComponentMaker(ComponentMaker maker)
{
    s_componentMaker.store(maker);
}

bool CGRDocument::HasHandlers()
{
    // What the user edits, not temporary documents, private copies or project files.
    if (!m_pDocument || m_pDocument->m_nValid != Base::IBase::Alive)
        return false;
    for (const ComponentPtr &component : Components()) {
        if (dynamic_cast<IACManager *>(component.get()))
            return true;
    }
    return false;
}

CGRDocument::~CGRDocument()
{
    Detach();
    // Someone may keep the parser: it calls back no more.
    m_pParser->SetOnWalkIndexMade(nullptr);
    m_pParser->SetOnTextTaken(nullptr);
    // Someone may still hold the reader: it keeps the last text, edits not parsed yet
    // included.
    try {
        ApplyPending();
    } catch (...) {
    }
    m_pReader->SetStore(nullptr);
    m_pReader->SetText(m_pParser->GetText());
    // Handlers (the colouriser among them) go before the parser they are registered with.
    auto &components = Components();
    while (!components.empty())
        components.pop_back();
    for (const auto &part : m_aParts)
        part->Orphan();
}

void CGRDocument::WatchWalkIndex()
{
    m_pParser->SetOnWalkIndexMade([this]() { WaitForIdle(); });
    m_pParser->SetOnTextTaken([this]() { WaitForIdle(); });
}

void CGRDocument::WaitForIdle()
{
    // Only on the GUI thread: a private copy parsed on a worker has no events to wait
    // for, and a timer made there could not be stopped where the copy goes.
    const QCoreApplication *application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread())
        return;
    if (!m_pIdleTimer) {
        m_pIdleTimer = std::make_unique<QTimer>();
        m_pIdleTimer->setSingleShot(true);
        m_pIdleTimer->setInterval(kWalkIndexIdleMs);
        QObject::connect(m_pIdleTimer.get(), &QTimer::timeout, [this]() {
            const bool held = m_pParser->HoldsText();
            const bool released = m_pParser->ReleaseUnusedWalkIndex();
            const bool settled = GiveBackText();
            // What went lies between blocks still held: the heap gives it back later.
            if (released || (held && !m_pParser->HoldsText()))
                Base::TrimHeapWhenIdle();
            if (!settled || !released)
                m_pIdleTimer->start();
        });
    }
    if (m_pIdleTimer->thread() == QThread::currentThread() && !m_pIdleTimer->isActive())
        m_pIdleTimer->start();
}

bool CGRDocument::GiveBackText()
{
    // Only an editor's text, which tells of every edit before it makes it, and only once
    // every edit is lexed and passed: the next pass waits for idle again.
    if (m_aConnections.empty() || !m_aPending.empty() || m_bPassDue || m_nSliceNext >= 0
        || m_nUpdateDepth > 0 || !m_pParser->CanGiveBackText())
        return true;
    return m_pParser->GiveBackText(EditorText());
}

void CGRDocument::FollowText(CDocReader &reader)
{
    // Edits not parsed yet are part of what the reader reads. It reads the text as the
    // parser keeps it, in UTF-16 units, so that its positions are the regions' columns.
    reader.SetStore([this]() -> const CParseDriver * {
        ApplyPending();
        return m_pParser.get();
    });
}

void CGRDocument::AddComponent(ComponentPtr component)
{
    if (!component)
        return;
    if (auto parser = boost::dynamic_pointer_cast<CDocParser>(component)) {
        if (parser != m_pParser && TakeParser(parser))
            return;
    }
    CStorageImpl<IGRDocument>::AddComponent(component);
    component->InitComponent(this);
}

bool CGRDocument::TakeParser(const boost::shared_ptr<CDocParser> &parser)
{
    if (!m_pParser->GetSystems().empty() || parser->GetSystems().empty())
        return false;
    auto &components = Components();
    auto stored = [&components](const ComponentPtr &component) {
        return std::find(components.begin(), components.end(), component);
    };
    // The reader the factory made over the document and added before its parser.
    auto reader = boost::dynamic_pointer_cast<CDocReader>(parser->GetReader());
    if (reader && reader != m_pReader && stored(reader) != components.end()) {
        auto own = stored(m_pReader);
        if (own != components.end())
            components.erase(own);
        m_pReader = reader;
        FollowText(*m_pReader);
    }
    for (IStateRegionHandler *handler : m_pParser->GetRegionHandlers())
        parser->AddRegionHandler(handler);
    auto own = stored(m_pParser);
    if (own != components.end())
        components.erase(own);
    m_pParser->SetOnWalkIndexMade(nullptr);
    m_pParser->SetOnTextTaken(nullptr);
    m_pParser->SetTextSource(nullptr);
    m_pParser = parser;
    WatchWalkIndex();
    if (!m_aConnections.empty())
        m_pParser->SetTextSource([this]() { return EditorText(); });
    m_pParser->SetReader(m_pReader);
    components.push_back(m_pParser);
    m_pReader->Invalidate();
    m_pStructure->Drop();
    m_bTakenFresh = true;
    return true;
}

void CGRDocument::RemoveComponent(const std::wstring &name)
{
    for (const ComponentPtr &component : Components()) {
        if (component && component->GetComponentName() == name) {
            if (auto *handler = dynamic_cast<IStateRegionHandler *>(component.get()))
                m_pParser->RemoveRegionHandler(handler);
            break;
        }
    }
    CStorageImpl<IGRDocument>::RemoveComponent(name);
}

std::wstring CGRDocument::GetPathName()
{
    if (m_pDocument && m_pDocument->m_nValid == Base::IBase::Alive)
        return m_pDocument->GetTitle();
    return m_sPath;
}

std::wstring CGRDocument::EditorText() const
{
    if (!m_pDocument && m_pSourceReader)
        return m_pSourceReader->GetWholeText();
    if (!m_pDocument || m_pDocument->m_nValid != Base::IBase::Alive)
        return m_sSourceText;
    try {
        if (Editor::IEditorBuffer *buffer = m_pDocument->GetBuffer())
            return buffer->GetWholeText(L"\n");
    } catch (const Base::CException &) {
    }
    return std::wstring();
}

void CGRDocument::Load()
{
    m_aPending.clear();
    // A parser just taken over lexed the text it was made over: the same text is not
    // lexed again.
    const std::wstring text = EditorText();
    if (!m_bTakenFresh || m_pParser->GetText() != text)
        m_pParser->LoadText(text);
    m_bTakenFresh = false;
    m_pReader->Invalidate();
    for (const std::wstring &language : m_pParser->GetLanguages())
        GetLanguagePart(language);
}

void CGRDocument::Attach()
{
    if (!m_pDocument || !m_aConnections.empty())
        return;
    Editor::IEditorBuffer *buffer = nullptr;
    try {
        buffer = m_pDocument->GetBuffer();
    } catch (const Base::CException &) {
        return;
    }
    if (!buffer)
        return;
    m_pTimer = std::make_unique<QTimer>();
    m_pTimer->setSingleShot(true);
    m_pTimer->setInterval(kPassDelayMs);
    QObject::connect(m_pTimer.get(), &QTimer::timeout, [this]() { Refresh(false); });
    m_pSliceTimer = std::make_unique<QTimer>();
    m_pSliceTimer->setSingleShot(true);
    m_pSliceTimer->setInterval(0);
    QObject::connect(m_pSliceTimer.get(), &QTimer::timeout, [this]() { PaintSlice(); });

    m_aConnections.emplace_back(
        buffer->sigChanged.connect([this, buffer](Editor::IDocBuffer::IChangeContext *context) {
            // The text is read now: later edits change the buffer before the pass.
            SEdit edit;
            edit.first = context->GetStart();
            edit.second = context->GetRemovedEnd();
            if (context->GetInsertedLength() > 0)
                edit.text
                    = buffer->GetRangeText(context->GetStart(), context->GetInsertedEnd(), L"\n");
            m_aPending.push_back(std::move(edit));
            m_pReader->Invalidate();
            m_pTimer->start();
        }));
    m_aConnections.emplace_back(buffer->sigReset.connect([this]() { OnReset(); }));
    // Before each edit the parser holds the text the edit is made to.
    m_aConnections.emplace_back(
        buffer->sigStyleChanging.connect([this]() { m_pParser->TakeTextBack(); }));
    m_pParser->SetTextSource([this]() { return EditorText(); });
    m_aConnections.emplace_back(
        m_pDocument->sigDocViewEvent.connect([this](SDK::IView *view) { sigView(view); }));
}

void CGRDocument::Detach()
{
    // Edits are not heard of any more: the parser keeps its text from here on.
    m_pParser->SetTextSource(nullptr);
    m_aConnections.clear();
    if (m_pTimer)
        m_pTimer->stop();
    if (m_pSliceTimer)
        m_pSliceTimer->stop();
    m_nSliceNext = -1;
}

void CGRDocument::Forget()
{
    Detach();
    if (!m_pDocument)
        return;
    m_sPath = GetPathName();
    // The text kept holds the last edits; their pass would only reach handlers of a
    // document that is closing.
    ApplyPending();
    if (m_bPassDue) {
        m_bPassDue = false;
        Base::Trace(
            QStringLiteral("pass dropped: document closed or retyped with edits not passed: ")
            + QString::fromStdWString(m_sPath));
    }
    m_sSourceText = m_pParser->GetText();
    while (!GetComponents(L"CColorizer").empty())
        RemoveComponent(L"CColorizer");
    m_pDocument = nullptr;
}

void CGRDocument::OnReset()
{
    Load();
    sigReset(this);
    PassLoaded();
}

void CGRDocument::PassLoaded()
{
    m_nSliceNext = -1;
    if (m_pSliceTimer)
        m_pSliceTimer->stop();
    // Only colourisers listen: the text shows at once and its colours follow in slices,
    // so opening a large file does not stop the program while all of it is painted.
    if (m_pSliceTimer && m_pParser->GetLinesCount() > kSliceLines
        && m_pParser->RunColourPass(0, kSliceLines - 1)) {
        m_pParser->ForgetChangedLines();
        m_nSliceNext = kSliceLines;
        m_pSliceTimer->start();
        if (m_pTimer)
            m_pTimer->stop();
        m_bPassDue = false;
        sigParsed(this);
        sigParsedNotify();
        return;
    }
    RunPass(false);
}

void CGRDocument::PaintSlice()
{
    if (m_nSliceNext < 0)
        return;
    ApplyPending();
    const int first = m_nSliceNext;
    if (first >= m_pParser->GetLinesCount()) {
        m_nSliceNext = -1;
        return;
    }
    if (!m_pParser->RunColourPass(first, first + kSliceLines - 1)) {
        // A handler that needs the whole document came meanwhile.
        m_nSliceNext = -1;
        RunPass(false);
        return;
    }
    m_nSliceNext = first + kSliceLines;
    if (m_nSliceNext < m_pParser->GetLinesCount()) {
        m_pSliceTimer->start();
    } else {
        m_nSliceNext = -1;
        if (!m_aConnections.empty())
            WaitForIdle();
    }
}

int CGRDocument::GetUnpaintedLines() const
{
    return m_nSliceNext < 0 ? 0 : std::max(0, m_pParser->GetLinesCount() - m_nSliceNext);
}

void CGRDocument::ApplyPending()
{
    if (m_aPending.empty())
        return;
    std::vector<SEdit> edits;
    edits.swap(m_aPending);
    for (const SEdit &edit : edits) {
        const int before = m_pParser->GetLinesCount();
        m_pParser->ReplaceText(edit.first, edit.second, edit.text);
        // The sliced first pass goes on where it was in the text.
        if (m_nSliceNext >= 0 && edit.first.y < m_nSliceNext)
            m_nSliceNext
                = std::max(edit.first.y, m_nSliceNext + m_pParser->GetLinesCount() - before);
    }
    m_bPassDue = true;
    m_pReader->Invalidate();
}

void CGRDocument::RunPass(bool edits)
{
    if (m_pTimer)
        m_pTimer->stop();
    m_bPassDue = false;
    for (const auto &part : m_aParts)
        part->DropTree();
    if (edits)
        m_pParser->RunEditsPass();
    else
        m_pParser->RunPass(SDocChange());
    PaintCodeAreas();
    sigParsed(this);
    sigParsedNotify();
    // An editor's document lets its parser's text go once it is left alone.
    if (!m_aConnections.empty())
        WaitForIdle();
}

void CGRDocument::PaintCodeAreas()
{
    if (!m_pDocument || m_pDocument->m_nValid != Base::IBase::Alive) {
        m_areaPainter.Forget();
        return;
    }
    CDocumentColorTarget target(m_pDocument);
    Editor::IColouring *colouring = nullptr;
    try {
        colouring = target.GetColouring();
    } catch (...) {
        // Nothing to paint on.
    }
    if (m_areaPainter.Paint(*m_pParser, m_pStructure->GetCodeAreas(), colouring))
        target.Refresh();
}

void CGRDocument::Parse(int full)
{
    if (!full) {
        Refresh(false);
        return;
    }
    Load();
    PassLoaded();
}

void CGRDocument::Refresh(bool full)
{
    if (full) {
        Parse(1);
        return;
    }
    ApplyPending();
    bool changedPart = false;
    for (const auto &part : m_aParts) {
        changedPart = changedPart || part->IsChanged();
        part->SetChanged(false);
    }
    if (changedPart) {
        RunPass(false);
        return;
    }
    if (m_bPassDue)
        RunPass(true);
}

void CGRDocument::BeginUpdate()
{
    ++m_nUpdateDepth;
    sigBeginUpdate(this);
}

void CGRDocument::EndUpdate()
{
    if (m_nUpdateDepth > 0 && --m_nUpdateDepth == 0) {
        ApplyPending();
        PassLoaded();
    }
    sigEndUpdate(this);
}

void CGRDocument::Recolour()
{
    ApplyPending();
    PassLoaded();
}

std::vector<CGRArea> CGRDocument::GetAreas()
{
    ApplyPending();
    std::vector<CGRArea> areas;
    for (const SLanguageArea &area : m_pParser->GetAreas())
        areas.emplace_back(area.language, area.start, area.end);
    return areas;
}

void CGRDocument::GetText(const CTextPoint &from, const CTextPoint &to, std::wstring &text)
{
    ApplyPending();
    text.clear();
    m_pParser->AppendText(from, to, text);
}

bool CGRDocument::Holds(const CTextPoint &from, const CTextPoint &to, wchar_t c)
{
    ApplyPending();
    return m_pParser->Holds(from, to, c);
}

CGRArea CGRDocument::GetAreaAt(const CTextPoint &pos)
{
    for (const CGRArea &area : GetAreas()) {
        if (!(pos < area.m_ptStart) && pos < area.m_ptEnd)
            return area;
    }
    return CGRArea();
}

IGRLanguagePart *CGRDocument::GetLanguageAt(const CTextPoint &pos)
{
    ApplyPending();
    const std::wstring language = m_pParser->GetLanguageAt(pos);
    if (language.empty())
        return nullptr;
    if (IGRLanguagePart *part = GetLanguagePart(language))
        return part;
    // A kind of region the document's languages close under another group's name.
    m_aParts.push_back(boost::make_shared<CGRLanguagePart>(*this, language));
    return m_aParts.back().get();
}

std::vector<SemanticParserPtr> CGRDocument::GetLanguageParts()
{
    // Every language of the document has its part, also one installed since Load.
    for (const std::wstring &language : m_pParser->GetLanguages())
        GetLanguagePart(language);
    std::vector<SemanticParserPtr> parts;
    for (const auto &part : m_aParts)
        parts.push_back(part);
    // Then those plug-ins added as components (a template language's).
    for (const ComponentPtr &component : Components()) {
        if (auto parser = boost::dynamic_pointer_cast<ISemanticParserBase>(component))
            parts.push_back(parser);
    }
    return parts;
}

SemanticParserPtr CGRDocument::GetSemanticParser(const std::wstring &language)
{
    for (const SemanticParserPtr &part : GetLanguageParts()) {
        if (part->GetLanguage() == language)
            return part;
    }
    return SemanticParserPtr();
}

CSymbolRecordTree *CGRLanguagePart::GetSymbolTree()
{
    if (m_sName != L"PHP" || !m_pDocument)
        return &m_tree;
    CGRDocument &document = *m_pDocument;
    // Edits typed a moment ago are parsed first (their pass drops the tree).
    if (document.IsPassDue())
        document.Refresh(false);
    const uint64_t revision = document.GetDriver().GetRevision();
    if (m_bTreeDue || revision != m_nTreeRevision) {
        m_bTreeDue = false;
        m_nTreeRevision = revision;
        CSymbolRecordTree tree;
        if (const CSymbolRecordTree *declarations = document.GetStructure().SymbolTree(m_sName))
            BuildPhpLiveTree(*declarations, PhpVariableUses(document.GetDriver()), tree);
        m_tree = tree;
    }
    return &m_tree;
}

IGRLanguagePart *CGRDocument::GetLanguagePart(const std::wstring &name)
{
    for (const auto &part : m_aParts) {
        if (part->GetName() == name)
            return part.get();
    }
    // Parts are made for the document's own languages only.
    for (const std::wstring &language : m_pParser->GetLanguages()) {
        if (language == name) {
            m_aParts.push_back(boost::make_shared<CGRLanguagePart>(*this, name));
            return m_aParts.back().get();
        }
    }
    return nullptr;
}

IStructureKeeper *CGRDocument::GetStructureKeeper()
{
    return m_pStructure.get();
}

ILanguageKeeper *CGRDocument::GetLanguageKeeper()
{
    return m_pStructure.get();
}

IGRSemanticTree *CGRDocument::GetSemanticTree()
{
    return m_pStructure.get();
}

void CGRDocument::AddBracketParser(const std::vector<ISynRegion *> &openKinds,
                                   const std::vector<ISynRegion *> &closeKinds,
                                   const std::wstring &language,
                                   const std::wstring &name)
{
    SBracketParser parser;
    parser.open = openKinds;
    parser.close = closeKinds;
    // Kinds beyond the shorter list have no partner.
    const size_t count = std::min(openKinds.size(), closeKinds.size());
    parser.open.resize(count);
    parser.close.resize(count);
    parser.language = language;
    parser.name = name;
    m_pStructure->AddBracketParser(parser);
}

boost::shared_ptr<IReader> CGRDocument::GetReader()
{
    return m_pReader;
}

boost::shared_ptr<IParser> CGRDocument::GetParser()
{
    return m_pParser;
}

} // namespace SyntaxParser
} // namespace TE

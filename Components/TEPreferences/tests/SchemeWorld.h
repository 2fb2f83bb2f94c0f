/*
 * Builds the disk layout and the running program that the colour scheme tests work on.
 * CSchemeWorld makes the folders and writes or reads scheme files in them; SSchemeRun then takes
 * its paths, hands them to the host and starts the schemes. The order matters: Renew comes first,
 * files the start should find are written next, and the run is constructed after them. Runs built
 * over one world share its settings file, so a later run sees what an earlier one stored.
 */
#pragma once
// A program folder and a user data folder in a fresh temporary folder, and one run of the
// program over them with the editor's and a language's colours declared.

#include "Components/TEPreferences/ColorSchemes/CSManager.h"
#include "Components/TEPreferences/PreferenceVariable.h"
#include "Components/TEPreferences/tests/PreferencesSession.h"

#include <QDir>
#include <QFile>

// Answers with a program folder and a user data folder.
class CSchemeHost : public CPrefHost
{
public:
    std::wstring GetUserDataPath() override { return m_sUser; }
    std::wstring GetAppPath() override { return m_sApp; }
    std::wstring m_sUser;
    std::wstring m_sApp;
};

class CSchemeWorld
{
public:
    bool Renew()
    {
        if (!m_settings.Renew())
            return false;
        // mkpath creates the parents as well, so Data/ColorSchemes/ appears under app/ in one
        // call. Write depends on these folders, since QFile creates a file but not its folder.
        return QDir().mkpath(Shipped()) && QDir().mkpath(User());
    }
    void Drop() { m_settings.Drop(); }

    QString App() const { return m_settings.FilePath(QStringLiteral("app/")); }
    QString UserData() const { return m_settings.FilePath(QStringLiteral("user/")); }
    QString Shipped() const { return App() + QStringLiteral("Data/ColorSchemes/"); }
    QString User() const { return UserData() + QStringLiteral("ColorSchemes/"); }
    QString Settings() const { return m_settings.File(); }
    QString FilePath(const QString &name) const { return m_settings.FilePath(name); }

    static bool Write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // A failed write returns -1 and a short one fewer bytes, so comparing with the size
        // catches both.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }
    static QByteArray Read(const QString &path)
    {
        QFile file(path);
        // The marker keeps an absent file apart from an empty one, which reads as an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // A factory file holding the given schemes (name, text).
    bool WriteDefaults(const QList<QPair<QString, QString>> &schemes) const
    {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<root>\n";
        for (const auto &scheme : schemes)
            xml += "<scheme name=\"" + scheme.first.toUtf8() + "\"><![CDATA[" + scheme.second.toUtf8()
                   + "]]></scheme>\n";
        xml += "</root>\n";
        return Write(Shipped() + QStringLiteral("default.xml"), xml);
    }

private:
    CSettingsFolder m_settings;
};

// One run: the variables are declared as the editor and a language declare theirs, then
// the colour schemes start.
struct SSchemeRun : SPrefSession<CSchemeHost>
{
    explicit SSchemeRun(const CSchemeWorld &world, bool start = true)
        : SPrefSession<CSchemeHost>(world.Settings())
    {
        // The base constructor has already built the manager; the paths still have to be in the
        // host before InitColorSchemes looks for schemes.
        host.m_sApp = world.App().toStdWString();
        host.m_sUser = world.UserData().toStdWString();
        manager->AddStringVariable(L"editor_fontname", nullptr, L"Monospace", L"Font");
        manager->AddIntVariable(L"editor_fontsize", nullptr, 10, L"Size");
        manager->AddCheckBoxVariable(L"editor_fontbold", nullptr, 0, L"Bold");
        manager->AddCheckBoxVariable(L"editor_fontitalic", nullptr, 0, L"Italic");
        // The last argument decides which value the page lets the user edit: 1 the second
        // (background), 2 the first (text), 3 both. The flags inside Color mark a value as
        // transparent, 1 the first and 2 the second, so this default is written as
        // COLOR:TR:16777215.
        back = manager->AddColorVariable(L"Background", L"Editor", Color(-1, 0xFFFFFF, 1), 1);
        text = manager->AddColorVariable(L"Default font color", L"Editor", Color(0, -1, 2), 2);
        manager->AddColorVariable(L"Line numbers", L"Editor", Color(0x808080, 0xF0F0F0, 0), 3);
        manager->AddColorVariable(L"Active Line", L"Editor", Color(-1, 0xFFFBE0, 1), 1);
        keyword = manager->AddColorVariable(L"Keyword", L"PHP", Color(0x00008B, -1, 2), 3);
        keywordFont = manager->AddIntVariable(L"PHP:Keyword_fnt", nullptr, 1, L"");
        comment = manager->AddColorVariable(L"Comment", L"PHP", Color(0x808080, -1, 2), 3);
        if (start)
            manager->InitColorSchemes();
    }

    TE::SDK::CCSManager &Schemes() { return Settings()->GetSchemeManager(); }
    QStringList SchemeNames()
    {
        QStringList names;
        for (TE::SDK::CColorScheme *scheme : Schemes().GetSchemes())
            names << Q(scheme->GetName());
        return names;
    }
    TE::SDK::CColorScheme *Find(const QString &name)
    {
        for (TE::SDK::CColorScheme *scheme : Schemes().GetSchemes())
            if (Q(scheme->GetName()) == name)
                return scheme;
        return nullptr;
    }
    QString Selected() { return Q(store.GetValue(L"Scheme", L"Name")); }
    // Gives the edit value, not the committed one: after an edit it differs from GetColor(0) until
    // the dialog commits.
    QString Value(TE::SDK::IPreferenceVariable *variable) { return Q(variable->ToRegString()); }

    TE::SDK::IPreferenceVariable *back = nullptr;
    TE::SDK::IPreferenceVariable *text = nullptr;
    TE::SDK::IPreferenceVariable *keyword = nullptr;
    TE::SDK::IPreferenceVariable *keywordFont = nullptr;
    TE::SDK::IPreferenceVariable *comment = nullptr;
};

#pragma once
// For the convertors' tests: the theme conversion the include convertors call back into,
// over a theme folder on disk; an included file comes out as "[" + its text + "]", and
// the paths asked for are kept.

#include "Plugins/Inkwell/Components/WPFuncConvertor.h"

#include <QFile>
#include <QString>
#include <QStringList>

class CWPFolderEngine : public TE::Inkwell::IWPThemeEngine
{
public:
    explicit CWPFolderEngine(const QString &folder)
        : m_folder(folder.toStdWString())
    {}
    std::wstring GetThemeFolder() const override { return m_folder; }
    std::wstring GetBaseUrl() const override { return L"file://" + m_folder; }
    void ConvertInclude(std::wstring &output, const std::wstring &path) override
    {
        included.push_back(QString::fromStdWString(path));
        QFile file(QString::fromStdWString(path));
        const QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        output += L"[" + QString::fromUtf8(text).toStdWString() + L"]";
    }

    QStringList included;

private:
    std::wstring m_folder;
};

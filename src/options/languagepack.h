// The numbered interface strings (0..185): the built-in Russian text or a
// loaded .lng pack.
#pragma once

#include <QString>
#include <QStringList>

class LanguagePack
{
public:
    static constexpr int kCount = 186;

    // Loads strings 0..184 from the built-in resource; '/n' becomes CR LF.
    // String 185 keeps its value.
    void loadBuiltIn();
    // Interface string n (empty for a number out of range).
    QString str(int n) const;
    int size() const { return int(m_strings.size()); }

    // Every '/n' (in any letter case) becomes CR LF.
    static QString expandLineBreaks(const QString &s);

private:
    QStringList m_strings = QStringList(kCount);
};

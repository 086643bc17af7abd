#pragma once

#include <QTranslator>

namespace tq {

// The English forms of counted texts. A counted text is written once, in
// the "(s)" style, and looked up with its number:
//
//     tr("%n change(s)", nullptr, count)   // "1 change", "2 changes"
//
// Qt picks a plural form only through a translator; with no other one
// installed, this one gives English: the singular for exactly one, the
// plural otherwise. Texts without "%n" or without a number are left alone.
class EnglishPlurals : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    // `source` in the form for `n`: "(s)" dropped for one, "s" otherwise.
    static QString form(const QString &source, int n);

    // Installs one translator on the running application (once).
    static void install();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace tq

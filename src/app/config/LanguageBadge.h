#pragma once

#include "style/PlateLabel.h"

namespace tq {

// The small plate that shows a translation's language code (never a name:
// "de", "zh_TW") on the gold of the translation rows; its tooltip names the
// language in the user's locale (none when the locale has no name).
class LanguageBadge : public PlateLabel
{
    Q_OBJECT
public:
    explicit LanguageBadge(const QString &code, QWidget *parent = nullptr);

    QString code() const { return text(); }
    // Shows another language (a row being reused).
    void setCode(const QString &code);
    // The muted look of a row being edited.
    void setMuted(bool muted);

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateStyle();
    bool m_muted = false;
};

} // namespace tq

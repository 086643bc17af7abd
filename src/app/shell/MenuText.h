#pragma once

#include <QString>

namespace tq {

class TypeEnum;

// Texts of menu items as the keyboard sees them: the letter a user presses
// in an open menu is marked with "&", and names that come from outside (file
// names, window titles) keep their own "&" as plain text.
namespace MenuText {

// `text`, its own "&" kept as plain text, with its first `letter` (either
// case) marked as the mnemonic when it has one.
QString withMnemonic(const QString &text, QChar letter);

// Any "&" of `text` shown as itself instead of marking a mnemonic.
QString escaped(const QString &text);

// An "Add change" item: the type's emoji, a blank and its English title,
// the letter of its ⌥⇧ key (the type's menu key) marked as the mnemonic.
QString changeTypeItem(const TypeEnum &type);

} // namespace MenuText

} // namespace tq

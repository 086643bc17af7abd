/*
 * Implements the per-key reads of one object being unarchived as thin calls into the shared
 * ArchiveReader, which holds the archive, the failure flag and the node of each object's
 * dictionary. Inline scalars go straight to the reader's number and Boolean conversions, while
 * object-valued keys pass through decodeWith, which resolves the key, requires an object
 * reference, admits its class against the caller's list and only then converts it. The collection
 * reads walk element indices and admit each element in turn, and the model-object collections wrap
 * their element reads in the reader's enter and leave calls. A partial collection is dropped, so
 * callers get the whole value or their fallback.
 */
#include "archive/KeyedDecoder.h"

#include "archive/ArchiveReader.h"
#include "richtext/AttributedString.h"

namespace tq::archive {

using detail::ArchiveReader;
using detail::ClassInfo;

namespace {

// Resolves key to an admitted object and converts it; nothing when the key
// is missing, "$null", inline or of another kind, or after a failure.
template<class Convert>
auto decodeWith(ArchiveReader &reader, detail::Node value, const char *key, const ClassList &classes, Convert convert)
    -> decltype(convert(std::uint32_t(), std::declval<const ClassInfo &>()))
{
    // After the first failure every later read returns nothing before touching the archive, which
    // is what lets the public methods return their fallbacks at once.
    if (reader.failed())
        return std::nullopt;
    // Only a reference of kind Object goes on; a missing key, "$null" or an inline value yields
    // nothing without failing the read.
    const ArchiveReader::Ref ref = reader.resolve(value, key);
    if (ref.kind != ArchiveReader::RefKind::Object)
        return std::nullopt;
    // A null ClassInfo ends this read with nothing; under secure mode a class outside the list
    // also fails the whole read, so later calls short-circuit at the check above.
    const ClassInfo *info = reader.admit(ref.index, classes, key);
    if (!info)
        return std::nullopt;
    // The converter may still return nothing, for example stringAt on an admitted class that holds
    // no text, and that result is passed through unchanged.
    return convert(ref.index, *info);
}

} // namespace

// A null key reads as a missing key instead of reaching the reader; kNoNode is the reader's marker
// for a key absent from m_dict.
std::uint32_t KeyedDecoder::value(const char *key) const
{
    if (!key)
        return detail::kNoNode;
    return m_reader.field(m_dict, key);
}

bool KeyedDecoder::containsValue(const char *key) const
{
    return value(key) != detail::kNoNode;
}

QString KeyedDecoder::decodeString(const char *key, const QString &fallback, const ClassList &classes)
{
    return decodeStringIfPresent(key, classes).value_or(fallback);
}

std::optional<QString> KeyedDecoder::decodeStringIfPresent(const char *key, const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) { return m_reader.stringAt(index, info); });
}

// Scalars skip decodeWith because they may be stored inline as well as inside NSNumber objects, so
// there is no class to admit first.
qint64 KeyedDecoder::decodeInteger(const char *key, qint64 fallback)
{
    if (m_reader.failed())
        return fallback;
    return m_reader.integerValue(value(key), key).value_or(fallback);
}

double KeyedDecoder::decodeDouble(const char *key, double fallback)
{
    if (m_reader.failed())
        return fallback;
    return m_reader.numberValue(value(key), key).value_or(fallback);
}

bool KeyedDecoder::decodeBool(const char *key, bool fallback)
{
    if (m_reader.failed())
        return fallback;
    return m_reader.boolValue(value(key), key).value_or(fallback);
}

QByteArray KeyedDecoder::decodeData(const char *key, const QByteArray &fallback, const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) { return m_reader.dataAt(index, info); })
        .value_or(fallback);
}

QDateTime KeyedDecoder::decodeDate(const char *key, const QDateTime &fallback, const ClassList &classes)
{
    return decodeDateIfPresent(key, classes).value_or(fallback);
}

std::optional<QDateTime> KeyedDecoder::decodeDateIfPresent(const char *key, const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) { return m_reader.dateAt(index, info); });
}

QUuid KeyedDecoder::decodeUuid(const char *key, const QUuid &fallback, const ClassList &classes)
{
    return decodeUuidIfPresent(key, classes).value_or(fallback);
}

std::optional<QUuid> KeyedDecoder::decodeUuidIfPresent(const char *key, const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) { return m_reader.uuidAt(index, info); });
}

QUrl KeyedDecoder::decodeUrl(const char *key, const QUrl &fallback, const ClassList &classes)
{
    return decodeUrlIfPresent(key, classes).value_or(fallback);
}

std::optional<QUrl> KeyedDecoder::decodeUrlIfPresent(const char *key, const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) { return m_reader.urlAt(index, info); });
}

AttributedString KeyedDecoder::decodeAttributedString(const char *key, const AttributedString &fallback,
                                                      const ClassList &classes)
{
    return decodeWith(m_reader, value(key), key, classes,
                      [this](std::uint32_t index, const ClassInfo &info) {
                          return m_reader.attributedStringAt(index, info);
                      })
        .value_or(fallback);
}

AttributedString KeyedDecoder::decodeAttributedString(const char *key, const ClassList &classes)
{
    return decodeAttributedString(key, AttributedString(), classes);
}

QStringList KeyedDecoder::decodeStringArray(const char *key, const QStringList &fallback, const ClassList &classes)
{
    // The lambda captures classes and key by reference, which is safe because decodeWith calls it
    // before this function returns.
    auto strings = decodeWith(m_reader, value(key), key, classes,
                              [this, &classes, key](std::uint32_t index, const ClassInfo &info) -> std::optional<QStringList> {
                                  std::vector<std::uint32_t> elements;
                                  if (!m_reader.arrayElements(index, info, elements))
                                      return std::nullopt;
                                  QStringList result;
                                  result.reserve(static_cast<qsizetype>(elements.size()));
                                  bool allStrings = true;
                                  for (std::uint32_t element : elements) {
                                      // Index 0 is the "$null" entry of "$objects"; it makes the
                                      // list unusable but the loop goes on, so every later element
                                      // is still admitted and a disallowed class further on still
                                      // fails the read.
                                      if (element == 0) {
                                          allStrings = false;
                                          continue;
                                      }
                                      // A rejected element class returns at once: the read has
                                      // failed and the partial list is worthless.
                                      const ClassInfo *elementInfo = m_reader.admit(element, classes, key);
                                      if (!elementInfo)
                                          return std::nullopt;
                                      if (auto text = m_reader.stringAt(element, *elementInfo))
                                          result.append(*text);
                                      else
                                          allStrings = false;
                                  }
                                  // Example: ["a", $null, "b"] sets allStrings to false, so the
                                  // caller gets its fallback and not ["a", "b"]; the failed()
                                  // check also drops a list if the reader failed inside the loop.
                                  if (!allStrings || m_reader.failed())
                                      return std::nullopt;
                                  return result;
                              });
    return strings.value_or(fallback);
}

std::shared_ptr<void> KeyedDecoder::decodeObjectErased(const char *key, const ClassList &classes, std::type_index type)
{
    auto object = decodeWith(m_reader, value(key), key, classes,
                             [this, &classes, type](std::uint32_t index, const ClassInfo &info) -> std::optional<std::shared_ptr<void>> {
                                 // An empty pointer from modelAt becomes nothing, so the caller
                                 // gets nullptr for a model of another type than T just as for a
                                 // missing key.
                                 auto result = m_reader.modelAt(index, info, classes, type);
                                 if (!result)
                                     return std::nullopt;
                                 return result;
                             });
    return object.value_or(nullptr);
}

bool KeyedDecoder::decodeObjectArrayErased(const char *key, const ClassList &classes, std::type_index type,
                                           std::vector<std::shared_ptr<void>> &out)
{
    // out is cleared first so contents the caller left in it never mix with the decoded elements.
    out.clear();
    auto ok = decodeWith(m_reader, value(key), key, classes,
                         [&](std::uint32_t index, const ClassInfo &info) -> std::optional<bool> {
                             std::vector<std::uint32_t> elements;
                             // The element indices are fetched before enter, so the early return
                             // here never leaves an unmatched enter.
                             if (!m_reader.arrayElements(index, info, elements))
                                 return std::nullopt;
                             // After a successful enter, every path below must reach leave, which
                             // is why the loop uses break rather than return when an element class
                             // is rejected.
                             if (!m_reader.enter(key))
                                 return std::nullopt;
                             bool allOfType = true;
                             out.reserve(elements.size());
                             for (std::uint32_t element : elements) {
                                 // A "$null" element makes the result unusable, but later elements
                                 // are still admitted, as in decodeStringArray.
                                 if (element == 0) {
                                     allOfType = false;
                                     continue;
                                 }
                                 const ClassInfo *elementInfo = m_reader.admit(element, classes, key);
                                 if (!elementInfo)
                                     break;
                                 auto object = m_reader.modelAt(element, *elementInfo, classes, type);
                                 if (object)
                                     out.push_back(std::move(object));
                                 else
                                     allOfType = false;
                             }
                             m_reader.leave();
                             // A break after a rejected class leaves allOfType true, so the
                             // reader's failure flag is what turns that case into nothing.
                             if (!allOfType || m_reader.failed())
                                 return std::nullopt;
                             return true;
                         });
    // Both a missing value and a rejected array clear out, so the caller never receives a
    // partially filled vector.
    if (!ok.value_or(false)) {
        out.clear();
        return false;
    }
    return true;
}

bool KeyedDecoder::decodeObjectDictionaryErased(const char *key, const ClassList &classes, std::type_index type,
                                                std::vector<std::pair<QString, std::shared_ptr<void>>> &out)
{
    out.clear();
    auto ok = decodeWith(m_reader, value(key), key, classes,
                         [&](std::uint32_t index, const ClassInfo &info) -> std::optional<bool> {
                             // Entries come as pairs of object indices, the key object first and
                             // the value object second.
                             std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
                             if (!m_reader.dictionaryEntries(index, info, entries))
                                 return std::nullopt;
                             if (!m_reader.enter(key))
                                 return std::nullopt;
                             bool allOfType = true;
                             out.reserve(entries.size());
                             for (const auto &[keyIndex, valueIndex] : entries) {
                                 if (keyIndex == 0 || valueIndex == 0) {
                                     allOfType = false;
                                     continue;
                                 }
                                 // Keys are admitted against the same list as values, so classes
                                 // must also name NSString, e.g. {cls::NSDictionary,
                                 // "Tallyquill.Change", cls::NSString}, or any text key fails the
                                 // read.
                                 const ClassInfo *keyInfo = m_reader.admit(keyIndex, classes, key);
                                 if (!keyInfo)
                                     break;
                                 const ClassInfo *valueInfo = m_reader.admit(valueIndex, classes, key);
                                 if (!valueInfo)
                                     break;
                                 // Both sides are converted before they are checked, and a key
                                 // that is not text or a value that is not a T only marks the
                                 // dictionary unusable.
                                 std::optional<QString> name = m_reader.stringAt(keyIndex, *keyInfo);
                                 auto object = m_reader.modelAt(valueIndex, *valueInfo, classes, type);
                                 if (name && object)
                                     out.emplace_back(std::move(*name), std::move(object));
                                 else
                                     allOfType = false;
                             }
                             // This leave matches the enter above on every path out of the loop.
                             m_reader.leave();
                             if (!allOfType || m_reader.failed())
                                 return std::nullopt;
                             return true;
                         });
    // As with arrays, any rejection clears out so no partial entries reach decodeDictionary.
    if (!ok.value_or(false)) {
        out.clear();
        return false;
    }
    return true;
}

void KeyedDecoder::failWithError(const ArchiveError &error)
{
    // The reader keeps the first error it is given, and from here on every decode call returns its
    // fallback.
    m_reader.fail(error);
}

bool KeyedDecoder::hasFailed() const
{
    return m_reader.failed();
}

QString KeyedDecoder::className() const
{
    // This is the name stored in the archive, captured when the reader created this decoder.
    return m_className;
}

} // namespace tq::archive

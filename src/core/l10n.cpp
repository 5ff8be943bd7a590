/*
 * Finds the text for a message key in the current locale's catalogue and falls back to the English
 * passed along with the key. S::load() first has initializeMessages() resolve the name and
 * register a catalogue, then makes the name current; each accessor resolves that name again
 * through translate(). All of them share one Lookup state without a lock, so loading and reading
 * texts must not overlap between threads.
 */
#include "l10n.h"
#include "logging.h"

#include <QHash>
#include <QTranslator>
#include <memory>

// The catalogues are Qt translation files (context "S", the message key as disambiguation,
// the English text as source), compiled at build time and embedded under :/i18n. This file keeps
// the locale rules of the program's message lookup on top of them: one process-wide current
// locale name, catalogues registered per resolved name, and English defaults as the fallback.
namespace {
// These names also form the resource path in loadCatalogue(): "zh" needs :/i18n/korva_zh.qm.
const QStringList kCatalogueLocales{QStringLiteral("en"), QStringLiteral("zh")};

struct Lookup {
    QHash<QString, std::shared_ptr<QTranslator>> registered; // by resolved and canonical name
    bool initialized = false;
    QString currentName; // empty while unset
    int loadedCount = 0;
    S instance;
};

// Built at first use, so it is ready whichever function is called first.
Lookup& lookup() {
    static Lookup state;
    return state;
}

QString currentName() {
    Lookup& state = lookup();
    // The first read stores the default, so later reads give the same name until a load or a
    // reset.
    if (state.currentName.isEmpty())
        state.currentName = QStringLiteral("en_US");
    return state.currentName;
}

const QTranslator* activeCatalogue() {
    Lookup& state = lookup();
    const QString name = currentName();
    // After load("zh", "CN") the name is "zh_CN" but the catalogue is registered as "zh", so the
    // third candidate finds it.
    for (const QString& candidate : {name, S::canonicalizedLocale(name), S::languagePart(name)}) {
        const auto it = state.registered.constFind(candidate);
        if (it != state.registered.cend())
            return it->get();
    }
    return nullptr;
}

QString translate(const char* key, const char* englishDefault) {
    if (const QTranslator* catalogue = activeCatalogue()) {
        const QString text = catalogue->translate("S", englishDefault, key);
        // A missing entry comes back empty, and the English default then keeps the label from
        // being blank.
        if (!text.isEmpty())
            return text;
    }
    return QString::fromUtf8(englishDefault);
}

std::shared_ptr<QTranslator> loadCatalogue(const QString& resolved) {
    auto translator = std::make_shared<QTranslator>();
    const QString file = QStringLiteral(":/i18n/korva_%1.qm").arg(resolved);
    if (!translator->load(file)) {
        qCWarning(lcCatalogue) << "message catalogue" << file
                               << "could not be loaded; texts stay in English";
        return nullptr;
    }
    // Counted only after a successful load.
    ++lookup().loadedCount;
    return translator;
}
} // namespace

// Accessor names that would be C++ keywords carry a trailing "_"; the catalogue key has none.
#define KORVA_DEFINE_MESSAGE(name, english)                                                        \
    QString S::name() const {                                                                      \
        static const QByteArray key = QByteArray(#name).chopped(QByteArray(#name).endsWith('_'));  \
        return translate(key.constData(), english);                                                \
    }
// endsWith() gives true or false, which chopped() takes as one or zero characters to cut. Each
// accessor works out its key once, at its first call.
KORVA_MESSAGES(KORVA_DEFINE_MESSAGE)
#undef KORVA_DEFINE_MESSAGE

QString S::catalogueText(const char* key, const char* englishDefault) {
    return translate(key, englishDefault);
}

QString S::canonicalizedLocale(const QString& name) {
    // Too short for a language, a separator and a two-letter region, so "zh" stays as it is.
    if (name.size() < 5)
        return name;
    if (name.at(2) != QLatin1Char('-') && name.at(2) != QLatin1Char('_'))
        return name;
    QString region = name.mid(3);
    // Short regions go to upper case, so "zh-cn" becomes "zh_CN"; a longer part such as a script
    // keeps its case, so "zh-Hans" becomes "zh_Hans".
    if (region.size() <= 3)
        region = region.toUpper();
    return name.left(2) + QLatin1Char('_') + region;
}

QString S::languagePart(const QString& name) {
    qsizetype end = name.size();
    for (const QChar separator : {QLatin1Char('_'), QLatin1Char('-')}) {
        const qsizetype at = name.indexOf(separator);
        if (at >= 0 && at < end)
            end = at;
    }
    return name.left(end).toLower();
}

bool S::initializeMessages(const QString& localeName) {
    QString resolved;
    for (const QString& candidate :
         {localeName, canonicalizedLocale(localeName), languagePart(localeName)}) {
        if (kCatalogueLocales.contains(candidate)) {
            resolved = candidate;
            break;
        }
    }
    if (resolved.isEmpty())
        return false;
    Lookup& state = lookup();
    state.initialized = true;
    // A catalogue that failed to load is not registered, so the next call tries again. The result
    // is still true, since the name did resolve.
    if (!state.registered.contains(resolved)) {
        auto catalogue = loadCatalogue(resolved);
        if (catalogue) {
            state.registered.insert(resolved, catalogue);
            state.registered.insert(canonicalizedLocale(resolved), catalogue);
        }
    }
    return true;
}

const S& S::load(const QString& languageCode, const QString& countryCode) {
    const QString name =
        countryCode.isEmpty() ? languageCode : languageCode + QLatin1Char('_') + countryCode;
    const QString canonical = canonicalizedLocale(name);
    if (!initializeMessages(canonical))
        qCInfo(lcCatalogue) << "no message catalogue for" << canonical << "- using English";
    // Set even without a catalogue; otherwise going from "zh" to "fr" would leave the Chinese
    // texts showing.
    lookup().currentName = canonical;
    return lookup().instance;
}

const S& S::current() {
    return lookup().instance;
}

QString S::currentLocaleName() {
    return currentName();
}

int S::loadedCatalogueCount() {
    return lookup().loadedCount;
}

void S::resetForTests() {
    Lookup& state = lookup();
    state.registered.clear();
    state.initialized = false;
    state.currentName.clear();
    state.loadedCount = 0;
}

bool AppLocalizationDelegate::isSupported(const QString& languageCode) {
    const QString language = S::languagePart(languageCode);
    return language == QLatin1String("en") || language == QLatin1String("zh");
}

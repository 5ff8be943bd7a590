#include "platform_ports.h"
#include "calibration_password.h"
#include "command_helpers.h"
#include "desktop_notifier.h"
#include "l10n.h"
#include "meter_set.h"
#include "qt_ble_central.h"
#include "qt_timers.h"
#include "settings_store.h"
#include "simulated_meter.h"
#include "simulated_meter_bank.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotices, "korva.app.notices")

namespace {
// A run without a desktop (headless) says on the console what the window would have notified.
class ConsoleNotifier final : public Notifier {
public:
    void show(const QString& document) override {
        const auto texts = FreedesktopNotifier::parseDocument(document);
        if (texts)
            qCInfo(lcNotices).noquote() << texts->message;
    }
};

std::unique_ptr<Notifier> makeNotifier(bool desktop) {
    if (!desktop)
        return std::make_unique<ConsoleNotifier>();
    auto notifier =
        std::make_unique<FreedesktopNotifier>(QStringLiteral(":/assets/images/korva.png"));
    // Without a notification service the program runs on; the notifier says so on the console.
    notifier->registerApplication();
    return notifier;
}

std::unique_ptr<BleCentral> makeCentral(const Instrument::Options& options, Timers& timers) {
    if (!options.simulate)
        return std::make_unique<QtBleCentral>();
    SimulatedMeterOptions meterOptions;
    if (options.simulatedRate > 0)
        meterOptions.readingsPerSecond = options.simulatedRate;
    // A plain --simulate keeps the lone meter itself as its central (what a link loss is
    // simulated on); several meters share a bank.
    if (options.simulatedMeters <= 1)
        return std::make_unique<SimulatedMeter>(timers, meterOptions);
    return std::make_unique<SimulatedMeterBank>(timers, options.simulatedMeters, meterOptions);
}
} // namespace

PlatformPorts::PlatformPorts(const Instrument::Options& options)
    : m_timerContext(std::make_unique<QObject>()),
      m_timers(std::make_unique<QtTimers>(m_timerContext.get())),
      m_store(std::make_unique<SettingsStore>()),
      m_passwordChecker(std::make_unique<CalibrationPassword>(*m_store)),
      m_central(makeCentral(options, *m_timers)),
      m_notifier(makeNotifier(options.desktopNotifications)) {
    AppLocalizationDelegate::load(Instrument::systemLanguage());
    // The settings file was left untouched (the store says why on the console): tell the user.
    if (m_store->inMemoryOnly())
        m_startMessages << S::current().fileNotRegular().arg(m_store->filePath());
    else if (!m_store->setAsidePath().isEmpty())
        m_startMessages << S::current().settingsSetAside().arg(m_store->setAsidePath());
    for (const QString& text : m_startMessages)
        m_notifier->show(Commands::toastDocument(text));
}

PlatformPorts::~PlatformPorts() = default;

Instrument::Ports PlatformPorts::ports() {
    return Instrument::Ports{{*m_timers, *m_store, *m_central, *m_notifier}, *m_passwordChecker};
}

static_assert(SimulatedMeterBank::kMaxMeters == MeterSet::kMaxMeters,
              "--simulate starts at most as many meters as a run reads");

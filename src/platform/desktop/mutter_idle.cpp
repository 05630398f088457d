#include "platform/desktop/mutter_idle.h"

#include "platform/time/clock.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>

#include <atomic>

namespace wd {

namespace {

constexpr const char *kService = "org.gnome.Mutter.IdleMonitor";
constexpr const char *kPath = "/org/gnome/Mutter/IdleMonitor/Core";

QDBusMessage MonitorCall(const char *method) {
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

QString NewConnectionName() {
    static std::atomic<int> made{0};
    return QStringLiteral("wendrake-idle-%1").arg(made++);
}

QDBusConnection ConnectTo(const QString &address, const QString &name) {
    return address.isEmpty() ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, name)
                             : QDBusConnection::connectToBus(address, name);
}

// The one value of an answer of that signature; nothing when it is not one.
std::optional<QVariant> AnswerOf(const QDBusMessage &reply, const char *signature) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.signature() != QLatin1String(signature))
        return std::nullopt;
    return reply.arguments().first();
}

// A monitor that did not answer in time (a shell busy at log-in) is worth asking again.
bool TimedOut(const QDBusError &error) {
    return error.type() == QDBusError::NoReply || error.type() == QDBusError::Timeout;
}

} // namespace

MutterIdleSource::MutterIdleSource(Options options)
    : options_(std::move(options)), connectionName_(NewConnectionName()),
      bus_(ConnectTo(options_.busAddress, connectionName_)),
      owner_(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    if (options_.thresholdsMs.empty())
        options_.thresholdsMs = DefaultIdleThresholdsMs();
    reading_.setSingleShot(true);
    reading_.setInterval(options_.readingMs);
    connect(&reading_, &QTimer::timeout, this, &MutterIdleSource::ReadIdleTime);
    // Matched to the name's owner: no other program on the bus is heard.
    bus_.connect(kService, kPath, kService, "WatchFired", this, SLOT(OnWatchFired(uint)));
    connect(&owner_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) {
                ++generation_;
                {
                    const std::lock_guard lock(mutex_);
                    WatchesLost(watches_);
                }
                reading_.stop();
                if (!newOwner.isEmpty())
                    Seed(false);
            });
    Seed(true);
}

MutterIdleSource::~MutterIdleSource() {
    // Mutter drops the watches of a connection that leaves the bus.
    QDBusConnection::disconnectFromBus(connectionName_);
}

std::optional<uint64_t> MutterIdleSource::IdleMilliseconds() {
    if (!bus_.isConnected())
        return std::nullopt;
    const std::lock_guard lock(mutex_);
    return WatchedIdleMs(watches_, MonotonicMs());
}

bool MutterIdleSource::TakeInputChanges(std::vector<InputChange> &changes) {
    const bool connected = bus_.isConnected();
    const std::lock_guard lock(mutex_);
    changes.insert(changes.end(), changes_.begin(), changes_.end());
    changes_.clear();
    return connected && watches_.Known;
}

void MutterIdleSource::OnWatchFired(uint id) {
    Follow(Update([&](double now) { return WatchFired(watches_, id, now); }));
}

void MutterIdleSource::Seed(bool wait) {
    const uint64_t generation = generation_;
    std::vector<QDBusPendingCall> calls;
    for (const uint32_t interval : options_.thresholdsMs) {
        QDBusMessage add = MonitorCall("AddIdleWatch");
        add << static_cast<qulonglong>(interval);
        calls.push_back(bus_.asyncCall(add, kMutterIdleTimeoutMs));
    }
    // Read after the watches were added: a watch that fires later tells a later idle time.
    calls.push_back(bus_.asyncCall(MonitorCall("GetIdletime"), kMutterIdleTimeoutMs));
    if (wait) {
        TakeSeed(generation, calls);
        return;
    }
    auto *answer = new QDBusPendingCallWatcher(calls.back(), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this, generation, calls](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                TakeSeed(generation, calls);
            });
}

void MutterIdleSource::TakeSeed(uint64_t generation, const std::vector<QDBusPendingCall> &calls) {
    if (generation != generation_)
        return; // the monitor's owner changed since
    std::vector<std::pair<uint32_t, uint32_t>> idleWatches;
    bool failed = false, timedOut = false;
    std::optional<QVariant> idleMs;
    for (size_t i = 0; i < calls.size(); ++i) {
        QDBusPendingCall call = calls[i];
        call.waitForFinished();
        const bool reading = i + 1 == calls.size();
        const std::optional<QVariant> value = AnswerOf(call.reply(), reading ? "t" : "u");
        if (!value) {
            failed = true;
            timedOut = timedOut || TimedOut(call.error());
        } else if (reading) {
            idleMs = value;
        } else {
            idleWatches.emplace_back(value->toUInt(), options_.thresholdsMs[i]);
        }
    }
    if (failed) {
        for (const auto &[id, interval] : idleWatches) {
            QDBusMessage remove = MonitorCall("RemoveWatch");
            remove << id;
            bus_.asyncCall(remove, kMutterIdleTimeoutMs);
        }
        if (timedOut)
            QTimer::singleShot(options_.retryMs, this, [this, generation] {
                if (generation == generation_)
                    Seed(false);
            });
        return;
    }
    Follow(Update([&](double now) {
        return WatchesSeeded(watches_, std::move(idleWatches), idleMs->toULongLong(), now);
    }));
}

void MutterIdleSource::Follow(WatchStep step) {
    if (step == WatchStep::AddActiveWatch) {
        uint64_t ask;
        {
            const std::lock_guard lock(mutex_);
            ask = watches_.ActiveAsks;
        }
        auto *added = new QDBusPendingCallWatcher(
            bus_.asyncCall(MonitorCall("AddUserActiveWatch"), kMutterIdleTimeoutMs), this);
        connect(added, &QDBusPendingCallWatcher::finished, this, [this, ask](QDBusPendingCallWatcher *w) {
            w->deleteLater();
            const std::optional<QVariant> id = AnswerOf(w->reply(), "u");
            const std::lock_guard lock(mutex_);
            ActiveWatchAnswered(watches_, ask, id ? std::optional<uint32_t>(id->toUInt()) : std::nullopt);
        });
    }
    bool wantsReading;
    {
        const std::lock_guard lock(mutex_);
        wantsReading = WantsReading(watches_);
    }
    if (wantsReading)
        reading_.start(); // from now: no watch fired since
    else
        reading_.stop();
}

void MutterIdleSource::ReadIdleTime() {
    uint64_t events;
    {
        const std::lock_guard lock(mutex_);
        if (!WantsReading(watches_))
            return;
        events = watches_.Events;
    }
    const uint64_t generation = generation_;
    auto *read =
        new QDBusPendingCallWatcher(bus_.asyncCall(MonitorCall("GetIdletime"), kMutterIdleTimeoutMs), this);
    connect(read, &QDBusPendingCallWatcher::finished, this,
            [this, generation, events](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                if (generation != generation_)
                    return;
                WatchStep step = WatchStep::Nothing;
                if (const std::optional<QVariant> idleMs = AnswerOf(w->reply(), "t"))
                    step = Update(
                        [&](double now) { return IdleRead(watches_, idleMs->toULongLong(), events, now); });
                Follow(step);
            });
}

std::unique_ptr<IdleSource> MakeMutterIdleSource() {
    return std::make_unique<MutterIdleSource>();
}

} // namespace wd

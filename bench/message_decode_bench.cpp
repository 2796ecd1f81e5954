// Decoding a page of 10,000 messages: the bare JSON parse against parse plus Message::fromJson for each; and
// the peak memory of decoding a ~20 MB page the way the client does.
// The reply is built here with the shapes the backend sends: ISO times with microseconds, a sender profile
// on every message, reactions on some, the odd image and system message.

#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/reply_forms.h"
#include "domain/entities/message.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QList>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <fstream>
#include <random>
#include <string>

namespace {

using nlohmann::json;

std::string isoTime(std::int64_t seconds, int micros)
{
    const std::int64_t base = 1709287200; // 2024-03-01T10:00:00Z
    const std::int64_t t = base + seconds;
    const int hh = int(t / 3600 % 24), mm = int(t / 60 % 60), ss = int(t % 60);
    const int day = 1 + int((t - base) / 86400 % 28);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "2024-03-%02dT%02d:%02d:%02d.%06dZ", day, hh, mm, ss, micros);
    return buffer;
}

std::string buildReply(int count)
{
    static const char *const words[] = {"привет",   "встречаемся", "у",      "фонтана", "в",      "семь",
                                        "🔥",       "карта",       "квадрат", "hello",   "see",    "you",
                                        "tomorrow", "at",          "the",     "square",  "точка",  "👍",
                                        "check-in", "рядом",       "с",       "метро",   "😂",     "ok"};
    static const char *const emoji[] = {"👍", "❤️", "😂", "🔥", "🇷🇺", "👋🏽"};
    static const char *const names[] = {"Анна", "Boris", "Ксения", "Dmitry", "Мария", "Li Wei", "Олег", "Sara"};
    std::mt19937 random(42);
    json messages = json::array();
    for (int i = 0; i < count; ++i) {
        const int senderId = 1000 + int(random() % 40);
        std::string content;
        const int wordCount = 3 + int(random() % 30);
        for (int w = 0; w < wordCount; ++w) {
            if (w)
                content += ' ';
            content += words[random() % std::size(words)];
        }
        json message = {{"id", 500000 + i},
                        {"chat_id", 321},
                        {"sender_id", senderId},
                        {"content", content},
                        {"type", "text"},
                        {"is_pinned", i % 97 == 0},
                        {"sent_at", isoTime(i * 37, int(random() % 1000000))},
                        {"expires_at", nullptr},
                        {"metadata", nullptr}};
        if (i % 20 == 0) {
            message["type"] = "image";
            message["content"] = "https://cdn.moxil.example/media/" + std::to_string(i) + ".jpg";
        } else if (i % 50 == 1) {
            message["type"] = "system";
            message["sender_id"] = 0;
            message["content"] = "Квадрат захвачен";
            message["metadata"] = json{{"event", "attack_won"},
                                       {"lat", 55.755},
                                       {"lng", 37.615},
                                       {"chat_color", "#FF8800"},
                                       {"squares", {{{"lat", 55.755}, {"lng", 37.615}, {"level", 2}}}}}
                                      .dump();
        }
        if (i % 10 == 3)
            message["expires_at"] = isoTime(i * 37 + 86400, 0);
        const char *name = names[senderId % std::size(names)];
        message["sender"] = {{"id", senderId},
                             {"name", name},
                             {"username", "user" + std::to_string(senderId)},
                             {"avatar_url", nullptr},
                             {"avatar_emoji", "🦊"},
                             {"avatar_color", "#3366CC"},
                             {"bio", senderId % 3 == 0 ? json("Люблю карты и прогулки") : json(nullptr)},
                             {"reputation_score", 80 + senderId % 50},
                             {"trust_level", 1 + senderId % 5},
                             {"is_verified", senderId % 7 == 0},
                             {"is_local", senderId % 2 == 0}};
        json reactions = json::array();
        const int reactionCount = (i % 3 == 0) ? int(random() % 4) : 0;
        for (int r = 0; r < reactionCount; ++r)
            reactions.push_back({{"message_id", 500000 + i},
                                 {"user_id", 1000 + int(random() % 40)},
                                 {"emoji", emoji[random() % std::size(emoji)]},
                                 {"created_at", isoTime(i * 37 + 60 + r, int(random() % 1000000))}});
        message["reactions"] = std::move(reactions);
        messages.push_back(std::move(message));
    }
    return json{{"success", true}, {"data", std::move(messages)}}.dump();
}

const std::string &reply()
{
    static const std::string bytes = buildReply(10000);
    return bytes;
}

void BM_ParseOnly(benchmark::State &state)
{
    const std::string &bytes = reply();
    for (auto _ : state) {
        json parsed = json::parse(bytes);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["messages"] = 10000;
}

void BM_ParseAndDecode(benchmark::State &state)
{
    const std::string &bytes = reply();
    for (auto _ : state) {
        const json parsed = json::parse(bytes);
        const json &data = parsed["data"];
        QList<moxil::Message> messages;
        messages.reserve(qsizetype(data.size()));
        for (const json &element : data)
            messages.append(moxil::Message::fromJson(element));
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
    state.counters["messages"] = 10000;
}

// Resident memory in KiB from /proc/self/status ("VmRSS", "VmHWM"); 0 where there is no such file.
std::int64_t statusKiB(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    }
    return 0;
}

// The peak memory a ~20 MB reply costs on its way from the bytes received to the messages: the client's body
// decoding, the reply form and Message::fromJson, as getMessagesForChat reads it. Measured as the rise of the peak
// resident size above the resident size before (Linux: writing 5 to clear_refs resets the peak).
void BM_DecodePeakMemory20MB(benchmark::State &state)
{
    const std::string &sample = reply();
    const int count = int(std::int64_t(10000) * 20'000'000 / std::int64_t(sample.size()));
    const QByteArray bytes = QByteArray::fromStdString(buildReply(count));
    std::int64_t peakKiB = 0;
    for (auto _ : state) {
#if defined(__GLIBC__)
        malloc_trim(0); // freed memory handed back, so the resident size before is the live data only
#endif
        {
            std::ofstream("/proc/self/clear_refs") << "5";
        }
        const std::int64_t before = statusKiB("VmRSS");
        {
            // As getMessagesForChat reads its reply.
            const json parsed = moxil::HttpClient::decodeBody(bytes);
            const QList<moxil::Message> messages
                = moxil::replyform::entities<moxil::Message>(moxil::replyform::messagesList(parsed));
            benchmark::DoNotOptimize(messages);
        }
        peakKiB = std::max(peakKiB, statusKiB("VmHWM") - before);
    }
    state.counters["reply_MB"] = double(bytes.size()) / 1e6;
    state.counters["messages"] = count;
    state.counters["peak_rise_MB"] = double(peakKiB) * 1024 / 1e6;
}

BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePeakMemory20MB)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();

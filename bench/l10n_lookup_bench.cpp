// Every visible text is looked up on every rebuild: a fixed text, a text with arguments and the plural,
// under an unchanged locale (the lookup's one-entry memory) and across language switches.
#include "generated/l10n/app_localizations.h"

#include <benchmark/benchmark.h>

using namespace moxil;

static void BM_FixedText(benchmark::State &state)
{
    const AppLocalizations texts = AppLocalizations::load(QStringLiteral("en"));
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.chatsTitle());
}
BENCHMARK(BM_FixedText);

static void BM_TextWithArguments(benchmark::State &state)
{
    const AppLocalizations texts = AppLocalizations::load(QStringLiteral("ru"));
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.notifBodyCommissionEarned(125, QStringLiteral("Кофейня")));
}
BENCHMARK(BM_TextWithArguments);

static void BM_Plural(benchmark::State &state)
{
    const AppLocalizations texts = AppLocalizations::load(QStringLiteral("ru"));
    qint64 count = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.membersCount(++count));
}
BENCHMARK(BM_Plural);

static void BM_RussianDefaultWithoutCatalogue(benchmark::State &state)
{
    const AppLocalizations texts = AppLocalizations::load(QStringLiteral("kk"));
    for (auto _ : state)
        benchmark::DoNotOptimize(texts.attackCost(12345));
}
BENCHMARK(BM_RussianDefaultWithoutCatalogue);

static void BM_SwitchLanguage(benchmark::State &state)
{
    bool english = false;
    for (auto _ : state) {
        english = !english;
        const AppLocalizations texts = AppLocalizations::load(english ? QStringLiteral("en") : QStringLiteral("ru"));
        benchmark::DoNotOptimize(texts.cancel());
    }
}
BENCHMARK(BM_SwitchLanguage);

BENCHMARK_MAIN();

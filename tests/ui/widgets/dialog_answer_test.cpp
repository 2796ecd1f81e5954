// The answer a coroutine awaits from a dialog: the first answer wins, and a dialog deleted before it answered
// still ends the wait, with what the opener chose for that case.

#include "presentation/widgets/dialogs/dialog_answer.h"
#include "support/wait.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace moxil::test {
namespace {

QCoro::Task<void> keep(DialogAnswer &answer, std::optional<bool> &out)
{
    out = co_await answer.wait();
}

TEST(DialogAnswerTest, TheFirstAnswerWinsAndADeletedDialogEndsTheWait)
{
    struct Case {
        const char *name;
        std::optional<bool> answeredFirst; // given before the dialog is deleted
        bool whenGone;
        bool expected;
    };
    const Case cases[] = {
        { "deleted without an answer", std::nullopt, false, false },
        { "deleted without an answer, the opener's own value", std::nullopt, true, true },
        { "answered yes, then deleted", true, false, true },
        { "answered no, then deleted", false, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DialogAnswer answer;
        auto dialog = std::make_unique<QObject>();
        answer.answerWhenGone(dialog.get(), [&c] { return c.whenGone; });
        std::optional<bool> result;
        QCoro::Task<void> waiting = keep(answer, result);
        if (c.answeredFirst)
            answer.answer(*c.answeredFirst);
        dialog.reset();
        ASSERT_TRUE(eventually([&] { return result.has_value(); })); // resumed from the event loop
        EXPECT_EQ(*result, c.expected);
    }
}

} // namespace
} // namespace moxil::test

// The ten reply forms and the error-text failure form.

#include "data/datasources/remote/reply_forms.h"

#include "domain/entities/user.h"

#include <gtest/gtest.h>

#include <optional>

using namespace moxil;
using nlohmann::json;

namespace {

using Form = json (*)(const json &);

// One input body and what the form under test must return for it.
struct Case {
    json body;
    std::optional<json> expected; // absent: the form fails with FormatError
};

// `badList` holds the non-object 5 after a valid element, for checking that one bad element fails
// a list.
const json obj = {{"id", 1}};
const json list = json::array({obj, {{"id", 2}}});
const json badList = json::array({obj, 5});

// Runs each case through the form. The trace names the form, the case's index and its body, so a
// failure points to the exact row.
void check(const char *name, Form form, std::initializer_list<Case> cases)
{
    int index = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(name) + " case " + std::to_string(index++) + ": " + c.body.dump());
        if (c.expected) {
            EXPECT_EQ(form(c.body), *c.expected);
        } else {
            EXPECT_THROW(form(c.body), FormatError);
        }
    }
}

} // namespace

// `payloadOrBody` and `objectPayload` return the "data" object when it is one. With a null or
// missing "data" they return the whole body, and any other "data" or a non-object body fails.
// `payload` accepts only a "data" object.
TEST(ReplyForms, ObjectForms)
{
    const json none;
    check("payloadOrBody", replyform::payloadOrBody,
          {{{{"data", obj}}, obj},
           {{{"data", nullptr}, {"x", 1}}, json({{"data", nullptr}, {"x", 1}})},
           {{{"x", 1}}, json({{"x", 1}})},
           {{{"data", list}}, std::nullopt},
           {{{"data", "text"}}, std::nullopt},
           {list, std::nullopt},
           {"text", std::nullopt},
           {none, std::nullopt}});
    check("payload", replyform::payload,
          {{{{"data", obj}}, obj},
           {{{"data", nullptr}}, std::nullopt},
           {{{"x", 1}}, std::nullopt},
           {{{"data", list}}, std::nullopt},
           {list, std::nullopt},
           {none, std::nullopt}});
    check("objectPayload", replyform::objectPayload,
          {{{{"data", obj}}, obj},
           {{{"data", nullptr}, {"x", 1}}, json({{"data", nullptr}, {"x", 1}})},
           {{{"x", 1}}, json({{"x", 1}})},
           {{{"data", 5}}, std::nullopt},
           {list, std::nullopt},
           {none, std::nullopt}});
}

// The list forms differ in what they do with a missing, null or wrong "data" and with a bare
// array. Every one of them fails when a list element is not an object.
TEST(ReplyForms, ListForms)
{
    const json none;
    const json empty = json::array();
    check("listOrEmpty", replyform::listOrEmpty,
          {{{{"data", list}}, list},
           {{{"data", nullptr}}, empty},
           {{{"x", 1}}, empty},
           {{{"data", obj}}, std::nullopt},
           {{{"data", badList}}, std::nullopt},
           {list, std::nullopt},
           {none, std::nullopt}});
    check("listWhenPresent", replyform::listWhenPresent,
          {{{{"data", list}}, list},
           {{{"data", nullptr}}, empty},
           {{{"x", 1}}, empty},
           {none, empty},
           {{{"data", "x"}}, std::nullopt},
           {{{"data", badList}}, std::nullopt},
           {"text", std::nullopt}});
    // Unlike `listOrEmpty`, a "data" object gives an empty list here instead of failing.
    check("listIfList", replyform::listIfList,
          {{{{"data", list}}, list},
           {{{"data", obj}}, empty},
           {{{"data", nullptr}}, empty},
           {{{"x", 1}}, empty},
           {{{"data", badList}}, std::nullopt},
           {list, std::nullopt},
           {none, std::nullopt}});
    // "data" must be present and a list, and an empty list passes.
    check("listRequired", replyform::listRequired,
          {{{{"data", list}}, list},
           {{{"data", empty}}, empty},
           {{{"data", nullptr}}, std::nullopt},
           {{{"x", 1}}, std::nullopt},
           {{{"data", badList}}, std::nullopt},
           {list, std::nullopt}});
    check("listFromObjectOrBody", replyform::listFromObjectOrBody,
          {{{{"data", list}}, list},
           {list, list},
           {{{"data", nullptr}}, empty},
           {none, empty},
           {{{"data", obj}}, std::nullopt},
           {badList, std::nullopt},
           {{{"data", badList}}, std::nullopt},
           {"text", std::nullopt},
           {5, std::nullopt}});
    // Only a bare array is read, and a "data" envelope fails.
    check("listBody", replyform::listBody,
          {{list, list},
           {empty, empty},
           {{{"data", list}}, std::nullopt},
           {badList, std::nullopt},
           {none, std::nullopt}});
    // The lambda converts the result back to json, so this form fits the `Form` pointer type and
    // the shared comparisons.
    check("messagesList", [](const json &body) { return json(replyform::messagesList(body)); },
          {{{{"data", list}}, list},
           {list, list},
           {{{"data", nullptr}}, std::nullopt},
           {{{"x", 1}}, std::nullopt},
           {{{"data", obj}}, std::nullopt},
           {{{"data", badList}}, std::nullopt},
           {badList, std::nullopt},
           {none, std::nullopt}});
}

// Reading entities is all-or-nothing: one element that does not parse fails the whole list instead
// of being skipped.
TEST(ReplyForms, EntitiesFailTheWholeListOnOneBadElement)
{
    const json good = {{"id", 7}, {"email", "a@b.c"}, {"created_at", 0}, {"updated_at", 0}};
    const QList<User> users = replyform::entities<User>(replyform::listOrEmpty({{"data", {good, good}}}));
    ASSERT_EQ(users.size(), 2);
    EXPECT_EQ(users.at(1).id, 7);

    // The string id "seven" is not an integer, so this copy of the valid user cannot be parsed.
    json bad = good;
    bad["id"] = "seven";
    EXPECT_THROW(replyform::entities<User>(replyform::listOrEmpty({{"data", {good, bad}}})), FormatError);
}

TEST(ReplyForms, ErrorText)
{
    // Throws the error and catches it, so `rethrowWithErrorText` runs inside a handler. It then
    // names what escaped, with ApiError checked first. "nothing" would mean it returned without
    // throwing.
    const auto outcome = [](const HttpError &error) -> std::string {
        try {
            try {
                throw error;
            } catch (const HttpError &caught) {
                replyform::rethrowWithErrorText(caught);
            }
        } catch (const ApiError &e) {
            return "ApiError:" + e.message().toStdString();
        } catch (const HttpError &e) {
            return "HttpError:" + std::to_string(e.statusCode().value_or(-1));
        } catch (const FormatError &) {
            return "FormatError";
        }
        return "nothing";
    };
    // Only a string "error" becomes an ApiError, and other keys such as "need" are ignored. A null
    // or missing "error", a text or null body, and a missing status all leave the HttpError as it
    // was, with -1 standing for no status. An object "error" is a FormatError.
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 400, {{"error", "Username taken"}})), "ApiError:Username taken");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 402, {{"error", "insufficient funds"}, {"need", 5}})),
              "ApiError:insufficient funds");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 400, {{"error", nullptr}})), "HttpError:400");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 400, {{"message", "no error key"}})), "HttpError:400");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 500, "Internal Server Error")), "HttpError:500");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 500, nullptr)), "HttpError:500");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), std::nullopt)), "HttpError:-1");
    EXPECT_EQ(outcome(HttpError(QStringLiteral("x"), 400, {{"error", {{"code", 3}}}})), "FormatError");
}

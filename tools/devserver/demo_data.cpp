// The demo world's seed: people, chats with their conversations and territory around Tallinn's Old Town,
// points, a reward event, notifications and the wallet. Times are relative to the server's start.

#include "demo_world.h"

#include "support/fake_backend.h"

#include <initializer_list>
#include <tuple>
#include <vector>

namespace moxil::devserver {

namespace {

// One demo person. The key is how every seed table below refers to them, through m_people, and it
// also forms the sign-in email; the other fields go into the profile.
struct Person {
    const char *key;
    const char *name;
    const char *emoji;
    const char *color;
    const char *bio;
    int reputation;
};

// Six people besides the demo user. Each key named by a chat owner or member, a line sender, a
// point owner, a reaction or the event's creator must be one of these keys or "demo".
constexpr Person people[] = {
    { "maria", "Maria Tamm", "\U0001F338", "#FF6B6B", "Coffee first, then the Old Town.", 420 },
    { "jaan", "Jaan Kask", "\U0001F6B2", "#45B7D1", "Cycling everywhere, all year.", 310 },
    { "kadri", "Kadri Saar", "\U0001F3A8", "#F7B731", "Illustrator at Telliskivi.", 380 },
    { "lucas", "Lucas Meyer", "\U0001F3C3", "#96CEB4", "Runner, new in Tallinn.", 150 },
    { "sofia", "Sofia Rossi", "\u2615", "#DDA0DD", "Barista and latte-art nerd.", 510 },
    { "mikk", "Mikk Lepp", "\U0001F6E0", "#FFA07A", "Maker. 3D printing and lasers.", 260 },
};

// One line of a seeded conversation: who, how many minutes before the start, what.
struct Line {
    // "demo" needs no special case: seedPeople stores the demo user's id under that key, like any
    // other person.
    const char *who; // a person's key, or "demo"
    // Turned into sentAt by subtracting 60 * minutesAgo seconds from the start, so 4300 gives a
    // message about 71.7 hours old.
    int minutesAgo;
    const char *text;
};

// One group chat as seeded. seedChats copies it into a DemoChat, resolving owner and member keys
// to account ids and giving each square a running id and default stats.
struct ChatSeed {
    qint64 id;
    const char *name;
    const char *description;
    const char *icon;
    const char *color;
    const char *username;
    const char *owner;
    // Order is join order: the first member joins when the chat is created and each next one a day
    // later.
    std::vector<std::pair<const char *, const char *>> members; // key, role
    // Pairs of (latCell, lngCell). The first pair is the chat's main square and alone gets the
    // chat's level; the others start at level 1.
    std::vector<std::pair<int, int>> squares; // cell indexes
    int level;
    // Copied into the chat as it stands.
    int background;
    qint64 unread;
    // Sets the chat's creation time; member join dates and square creation dates are counted
    // forward from it.
    int createdDaysAgo;
};

// Ids 11 to 14, 16 and 17. Id 15 belongs to the direct chat, which seedChats inserts at index 4 so
// the list stays in id order. The cells listed here are the ones seedTerritoryStates looks up by
// (latCell, lngCell).
const ChatSeed chatSeeds[] = {
    { 11, "Old Town Neighbours", "News, lost keys and good coffee between Toompea and the Viru Gate.", "\U0001F3F0",
        "#4ECDC4", "oldtown", "demo",
        { { "demo", "owner" }, { "maria", "admin" }, { "jaan", "member" }, { "kadri", "member" },
            { "sofia", "member" } },
        { { 5944, 2475 }, { 5944, 2476 }, { 5943, 2475 }, { 5943, 2476 } }, 2, 1, 3, 45 },
    { 12, "Kalamaja Coffee Club", "Cups, beans and cafés around Kalamaja. Cupping every Thursday.", "\u2615", "#FF6B6B",
        "kalamajacoffee", "sofia",
        { { "sofia", "owner" }, { "demo", "member" }, { "maria", "member" }, { "mikk", "member" } },
        { { 5945, 2474 }, { 5944, 2474 }, { 5946, 2474 }, { 5945, 2475 } }, 2, 3, 5, 38 },
    { 13, "Kadriorg Runners", "Easy Sunday long runs and Wednesday intervals in Kadriorg park.", "\U0001F3C3",
        "#45B7D1", "kadriorgrun", "lucas", { { "lucas", "owner" }, { "demo", "admin" }, { "jaan", "member" } },
        { { 5944, 2479 }, { 5944, 2480 }, { 5945, 2479 }, { 5945, 2480 }, { 5943, 2480 }, { 5944, 2478 } }, 3, 2, 0,
        60 },
    { 14, "Telliskivi Makers", "Open studio, tools to share and weekend projects at Telliskivi.", "\U0001F3A8",
        "#F7B731", "telliskivimakers", "kadri",
        { { "kadri", "owner" }, { "mikk", "admin" }, { "demo", "member" }, { "jaan", "member" } },
        { { 5944, 2473 }, { 5945, 2473 }, { 5943, 2473 }, { 5944, 2472 } }, 1, 4, 12, 30 },
    { 16, "Pirita Sailing", "Sailing club at the Pirita marina. Winter meet-ups at the club house.", "\u26F5",
        "#9B59B6", "piritasail", "jaan", { { "jaan", "owner" }, { "lucas", "member" } },
        { { 5947, 2483 }, { 5947, 2484 } }, 1, 0, 0, 90 },
    // A neighbour the demo user does not belong to: its squares border the Old Town territory.
    { 17, "Kassisaba Night Owls", "Board games, late coffee and long walks after dark in Kassisaba.", "\U0001F989",
        "#E67E22", "kassisabaowls", "mikk", { { "mikk", "owner" }, { "lucas", "member" }, { "kadri", "member" } },
        { { 5943, 2474 }, { 5942, 2475 }, { 5942, 2474 } }, 1, 0, 0, 25 },
};

// Shared by seedChats, which creates the chat with Maria under this id, and seedMessages, which
// fills and reacts to its conversation.
constexpr qint64 directChatId = 15;

const Line oldTownLines[] = {
    { "demo", 4300,
        "House rules: keep it friendly, no ads, and please post lost & found with a photo or a clear place. "
        "Thanks! \U0001F64F" },
    { "maria", 4200, "Good morning, neighbours! Has anyone else lost water pressure on Pikk street?" },
    { "jaan", 4190, "Same on Lai. The city says it's the pipe works near the Town Hall." },
    { "kadri", 4185, "Should be fixed by noon, there's a notice on the door of no. 12." },
    { "demo", 4100, "Thanks! Back to normal here now." },
    { "sofia", 3000, "Reminder: the Christmas market opens on Friday at 11 \U0001F384" },
    { "maria", 2990, "Finally! Mulled wine meet-up at the tree on Saturday?" },
    { "jaan", 2985, "I'm in. 18:00?" },
    { "demo", 2980, "18:00 works for me" },
    { "kadri", 2970, "Count me in, I'll bring gingerbread" },
    { "maria", 2790, "Nice, the territory reaches Rotermann now \U0001F389" },
    { "sofia", 1500, "Lost: a small black umbrella at the Kohtuotsa viewpoint yesterday evening. Anyone?" },
    { "jaan", 1490, "Saw one on the bench by the railing this morning, left it with the souvenir kiosk." },
    { "sofia", 1480, "You're a hero, thank you!" },
    { "kadri", 900, "Does anyone know if the Town Hall tower is open in winter?" },
    { "maria", 890, "Only from May to September, sadly." },
    { "kadri", 885, "Ah, next summer then." },
    { "jaan", 600, "Street cleaning on Vene tomorrow 8-12, move your cars." },
    { "demo", 590, "Good to know, thanks Jaan" },
    { "sofia", 300, "The new bakery on Suur-Karja has cardamom buns now" },
    { "maria", 290, "Dangerous information \U0001F604" },
    { "kadri", 280, "Went there, they're great. Get there before 10 though" },
    { "jaan", 120, "Mulled wine meet-up still on for tonight at 18?" },
    { "demo", 100, "Yes, see you all there" },
    { "maria", 60, "Yes! By the tree, I'll be in a red hat" },
    { "kadri", 25, "Running 10 minutes late, save me a cup" },
    { "sofia", 8, "We're at the stall next to the carousel \u2615" },
};

const Line coffeeLines[] = {
    { "sofia", 2000, "Welcome to the club! Share your favourite cups around Kalamaja \u2615" },
    { "demo", 1990, "Hi all! Just moved near Balti Jaam, looking for a good flat white." },
    { "sofia", 1985, "Try the place inside the market hall, upstairs. Best flat white on this side of town." },
    { "mikk", 1900, "Their oat milk is homemade too" },
    { "maria", 1300, "Is anyone going to the cupping at Sip & Sail on Thursday?" },
    { "sofia", 1295, "Yes, we host it! 18:30, bring a friend." },
    { "demo", 1290, "I'll come, first cupping ever \U0001F605" },
    { "sofia", 1285, "Perfect, we'll go slow. Nothing to prepare." },
    { "mikk", 800, "Tried the Ethiopian beans from the market, very fruity, almost like blueberries" },
    { "maria", 790, "Light roast? I find those too sour for espresso" },
    { "mikk", 785, "Yes, much better as filter" },
    { "sofia", 500, "Tip: grind a bit finer for light roasts and brew at 94\u00B0C" },
    { "demo", 480, "Going to try that tomorrow" },
    { "sofia", 240, "Cupping tonight: we'll taste a Kenya, a Colombia and a Brazil natural" },
    { "demo", 200, "Can't wait!" },
    { "mikk", 90, "Is there parking near the caf\u00E9?" },
    { "sofia", 85, "Street parking on Kalaranna, or take tram 1 to Telliskivi" },
    { "maria", 40, "I'll be there 10 minutes early to help set up" },
    { "sofia", 30, "Thanks Maria! \U0001F64C" },
    { "mikk", 20, "Bringing my hand grinder to compare" },
    { "sofia", 12, "Doors open in 15 minutes, see you soon" },
    { "maria", 5, "On the tram now \U0001F68B" },
};

const Line runnerLines[] = {
    { "lucas", 5000, "Sunday long run: 14 km around Kadriorg and Pirita, easy pace. Meet at the Swan Pond at 9:00" },
    { "jaan", 4990, "I'll join for the first 8" },
    { "demo", 4980, "Me too, but maybe only 10 km" },
    { "lucas", 4970, "No problem, there's a loop back through the park" },
    { "lucas", 3000, "Great run everyone! 14.2 km, average 5:48/km" },
    { "jaan", 2990, "My legs disagree with \"easy pace\" \U0001F602" },
    { "demo", 2985, "Lovely route along the sea, thanks Lucas" },
    { "lucas", 1500, "Wednesday intervals at the stadium: 6 x 800 m" },
    { "demo", 1490, "What time?" },
    { "lucas", 1485, "18:30, warm-up from the palace gate" },
    { "jaan", 700, "The path by the Japanese garden is icy, careful" },
    { "lucas", 690, "Thanks, we'll take the main alley" },
    { "demo", 300, "Wednesday done \u2705 6 x 800 was tough" },
    { "lucas", 290, "Well done! Recovery jog on Friday" },
};

const Line makerLines[] = {
    { "kadri", 3500, "Hi makers! Open studio day this Saturday at Telliskivi, building C, 2nd floor" },
    { "mikk", 3490, "I'll bring the 3D printer for a demo" },
    { "jaan", 3400, "Can I bring my bike frame for the welding corner?" },
    { "kadri", 3390, "Sure, the corner is free after 14:00" },
    { "demo", 3000, "What should beginners bring?" },
    { "kadri", 2995, "Just curiosity \U0001F642 Materials are on us" },
    { "mikk", 700, "Printed the new Moxil keychains, who wants one?" },
    { "kadri", 690, "Me! Can you do one in yellow?" },
    { "mikk", 685, "Sure, yellow PLA is loaded" },
    { "jaan", 600, "The flea market next door starts at 10 on Saturday too" },
    { "kadri", 590, "Great combo, people will wander in" },
    { "mikk", 400, "Does anyone have a spare soldering tip?" },
    { "jaan", 390, "I have a couple of 2 mm chisel tips" },
    { "mikk", 385, "Perfect, I'll grab one tomorrow" },
    { "kadri", 200, "The poster for Saturday is ready, it's on the wall at the entrance" },
    { "jaan", 150, "Looks great! Love the colours" },
    { "mikk", 45, "The laser cutter is back from repair \U0001F389" },
    { "kadri", 15, "Let's test it with the coasters tomorrow" },
};

const Line directLines[] = {
    { "maria", 3000, "Hey! Are you coming to the mulled wine meet-up on Saturday?" },
    { "demo", 2990, "Yes, wouldn't miss it" },
    { "maria", 2985, "Great, I'll bring the cinnamon biscuits" },
    { "demo", 1000, "Do you know a good place for a birthday dinner in the Old Town? For 6 people" },
    { "maria", 995, "Try the medieval place on the Town Hall Square, touristy but fun. Or Rataskaevu 16, book early!" },
    { "demo", 990, "Rataskaevu sounds good, thanks!" },
    { "maria", 400, "Did you get a table?" },
    { "demo", 395, "Friday 19:00, all set \U0001F389" },
    { "maria", 390, "Yay! Happy early birthday to your friend" },
    { "maria", 70, "Also, I found your scarf after the market, it's at my place" },
};

// Pirita Sailing's short conversation; no reactions point into it.
const Line sailingLines[] = {
    { "jaan", 2000,
        "Season is over, the boats are out of the water. Winter meet-ups at the club house every first Thursday." },
    { "lucas", 1900, "Count me in for January" },
    { "jaan", 100, "Next meet-up: planning a summer trip to Naissaar \u26F5" },
};

// One point as seeded. Null phone, website, hours and username become JSON nulls; a username also
// adds an Instagram contact. chatId must name a seeded chat, because the point takes its colour
// from that chat.
struct PointSeed {
    qint64 id;
    const char *name;
    const char *description;
    const char *category;
    const char *emoji;
    // Ignored for ids from 211 on, which take their place from foodStreetAt instead.
    double latitude;
    double longitude;
    qint64 chatId;
    const char *owner;
    const char *username;
    double rating;
    qint64 checkins;
    const char *phone;
    const char *website;
    const char *hours;
    std::vector<const char *> tags;
    qint64 favorites;
};

// Ids 211 to 222 carry 0, 0 as a place: seedPoints swaps in foodStreetAt(id - 211), so these
// twelve must stay consecutive from 211. Night Ramen belongs to chat 17, so that chat must keep
// existing.
const PointSeed pointSeeds[] = {
    { 201, "Sip & Sail Caf\u00E9", "Speciality coffee, cardamom buns and a sea view. Cupping every Thursday at 18:30.",
        "cafe", "\u2615", 59.4478, 24.7352, 12, "sofia", "sipandsail", 4.7, 128, "+372 5555 0101",
        "https://example.com/sipandsail", "Mo-Fr 08:00-19:00, Sa-Su 09:00-18:00",
        { "#Coffee", "#Cafe", "#Wifi", "#Breakfast" }, 23 },
    { 202, "Balti Jaam Market", "Food hall, farmers' stalls and vintage shops under one roof.", "market", "\U0001F6D2",
        59.4395, 24.7365, 12, "maria", nullptr, 4.5, 342, nullptr, nullptr, "Daily 09:00-20:00",
        { "#Food", "#Market", "#Vintage" }, 41 },
    { 203, "Town Hall Square",
        "The heart of the Old Town: the Christmas market in winter, caf\u00E9 terraces in summer.", "landmark",
        "\U0001F3DB", 59.4372, 24.7453, 11, "demo", "raekoja", 4.9, 512, nullptr, nullptr, nullptr,
        { "#Sights", "#Market" }, 87 },
    { 204, "Kohtuotsa Viewpoint", "Red roofs, church spires and the harbour. Best at sunset.", "viewpoint",
        "\U0001F4F8", 59.4380, 24.7416, 11, "jaan", nullptr, 4.8, 230, nullptr, nullptr, nullptr, { "#View", "#Photo" },
        64 },
    { 205, "Rotermann Bakery", "Sourdough, cinnamon rolls and the best rye bread in the quarter.", "bakery",
        "\U0001F950", 59.4385, 24.7560, 11, "demo", nullptr, 4.6, 97, "+372 5555 0105", nullptr, "Daily 07:30-18:00",
        { "#Food", "#Bakery", "#Breakfast" }, 18 },
    { 206, "Kadriorg Park", "Palace gardens, the Swan Pond and long shady alleys for running.", "park", "\U0001F333",
        59.4385, 24.7890, 13, "lucas", "kadriorgpark", 4.9, 275, nullptr, nullptr, nullptr, { "#Park", "#Running" },
        55 },
    { 207, "Swan Pond", "The runners' meeting point, with the little pavilion on the island.", "park", "\U0001F9A2",
        59.4370, 24.7860, 13, "lucas", nullptr, 4.7, 88, nullptr, nullptr, nullptr, { "#Park" }, 12 },
    { 208, "Telliskivi Creative City", "Studios, galleries, a flea market on Saturdays and street food.", "culture",
        "\U0001F3A8", 59.4398, 24.7290, 14, "kadri", "telliskivi", 4.8, 401, nullptr, "https://example.com/telliskivi",
        nullptr, { "#Art", "#Market", "#Food" }, 73 },
    { 209, "Maker Studio C2", "Shared workshop: 3D printers, a laser cutter and a welding corner.", "workshop",
        "\U0001F6E0", 59.4405, 24.7275, 14, "mikk", nullptr, 4.4, 36, "+372 5555 0109", nullptr, "Tu-Sa 12:00-20:00",
        { "#Tools", "#Workshop" }, 9 },
    { 210, "Pirita Marina", "Guest harbour and the sailing club house.", "harbour", "\u26F5", 59.4680, 24.8250, 16,
        "jaan", nullptr, 4.3, 54, nullptr, nullptr, nullptr, { "#Sailing", "#Sea" }, 7 },
    // Old Town's food street: twelve places a few dozen metres apart, one cluster up to zoom 13 and single
    // pins from zoom 14 on (see foodStreetAt below for their places).
    { 211, "Pikk Street Pizzeria", "Wood-fired pizza by the slice, open late.", "restaurant", "\U0001F355", 0, 0, 11,
        "maria", nullptr, 4.5, 61, nullptr, nullptr, "Daily 11:00-23:00", { "#Food", "#Pizza" }, 14 },
    { 212, "Raekoja Dumplings", "Pelmeni and vareniki, handmade every morning.", "restaurant", "\U0001F95F", 0, 0, 11,
        "jaan", nullptr, 4.4, 38, nullptr, nullptr, nullptr, { "#Food", "#Dumplings" }, 6 },
    { 213, "Vanaturu Caf\u00E9", "Small caf\u00E9 with a window seat over the cobbles.", "cafe", "\u2615", 0, 0, 12,
        "sofia", "vanaturucafe", 4.8, 143, nullptr, nullptr, "Daily 08:00-20:00", { "#Cafe", "#Coffee" }, 31 },
    { 214, "Hansa Hall Kitchen", "Candle-lit hall, elk stew and honey beer.", "restaurant", "\U0001F356", 0, 0, 11,
        "demo", nullptr, 4.2, 77, "+372 5555 0114", nullptr, nullptr, { "#Food", "#Medieval" }, 9 },
    { 215, "Katariina Bakery", "Rye bread, kringel and the first coffee of the day.", "bakery", "\U0001F950", 0, 0, 11,
        "kadri", nullptr, 4.7, 92, nullptr, nullptr, "Daily 07:00-17:00", { "#Food", "#Bakery", "#Breakfast" }, 17 },
    { 216, "Viru Gate Burgers", "Smash burgers and sweet-potato fries.", "restaurant", "\U0001F354", 0, 0, 11, "lucas",
        nullptr, 4.1, 45, nullptr, nullptr, nullptr, { "#Food", "#Burgers" }, 4 },
    { 217, "M\u00FC\u00FCrivahe Tea Room", "Forty teas and a quiet corner by the city wall.", "cafe", "\U0001F375", 0,
        0, 12, "maria", nullptr, 4.6, 58, nullptr, nullptr, nullptr, { "#Cafe", "#Tea" }, 11 },
    { 218, "Sushi at the Wall", "Counter sushi, twelve seats.", "restaurant", "\U0001F363", 0, 0, 11, "jaan", nullptr,
        4.3, 29, nullptr, nullptr, nullptr, { "#Food", "#Sushi" }, 3 },
    { 219, "Almond Cart", "Roasted cinnamon almonds in paper cones.", "stand", "\U0001F95C", 0, 0, 11, "kadri", nullptr,
        4.9, 210, nullptr, nullptr, nullptr, { "#Food", "#StreetFood" }, 26 },
    { 220, "Saiakang Chocolates", "Marzipan figures and hot chocolate.", "shop", "\U0001F36B", 0, 0, 12, "sofia",
        nullptr, 4.7, 84, nullptr, nullptr, nullptr, { "#Sweets", "#Cafe" }, 15 },
    { 221, "Vegan Corner", "Bowls, soups and oat-milk lattes.", "restaurant", "\U0001F957", 0, 0, 11, "lucas", nullptr,
        4.5, 40, nullptr, nullptr, nullptr, { "#Food", "#Vegan" }, 8 },
    { 222, "Night Ramen", "Ramen until two in the morning.", "restaurant", "\U0001F35C", 0, 0, 17, "mikk", nullptr, 4.6,
        66, nullptr, nullptr, "Daily 18:00-02:00", { "#Food", "#Ramen" }, 12 },
};

// The food street's places: a 4 x 3 lattice, 0.0017 degrees of longitude and 0.0011 of latitude apart, with a
// little jitter. The whole lattice lies inside one clustering cell at zoom 12 and at zoom 13.
std::pair<double, double> foodStreetAt(int index)
{
    // Twelve latitude and longitude offsets, one per lattice place. Because of index % 12, a
    // thirteenth place would reuse the first offset while sitting on a fourth row.
    constexpr double jitter[][2] = { { 0.0001, -0.0002 }, { -0.0001, 0.0001 }, { 0.0002, 0.0 }, { 0.0, 0.0002 },
        { -0.0002, -0.0001 }, { 0.0001, 0.0002 }, { 0.0, -0.0001 }, { 0.0002, 0.0001 }, { -0.0001, 0.0 },
        { 0.0001, 0.0001 }, { -0.0002, 0.0002 }, { 0.0, -0.0002 } };
    // Four columns per row, filled row by row. Example: index 5 gives column 1 and row 1, and
    // jitter {0.0001, 0.0002}, so latitude 59.4342 + 0.0011 + 0.0001 = 59.4354 and longitude
    // 24.7465 + 0.0017 + 0.0002 = 24.7484.
    const int column = index % 4;
    const int row = index / 4;
    return { 59.4342 + row * 0.0011 + jitter[index % 12][0], 24.7465 + column * 0.0017 + jitter[index % 12][1] };
}
// The first food-street id: seedPoints uses it both to pick those points and to turn an id into a
// lattice index.
constexpr qint64 firstFoodStreetPoint = 211;

} // namespace

// m_now is converted to UTC once, so every seeded time is an offset from that single instant. The
// steps must run in this order: people fill m_people and m_demoUserId, which all later steps use;
// chats must exist before square states, messages and point colours; messages must exist before
// the notification that quotes one.
DemoWorld::DemoWorld(moxil::test::FakeBackend &backend, const QDateTime &now)
    : m_backend(backend)
    , m_now(now.toUTC())
{
    seedPeople(backend);
    seedChats();
    seedTerritoryStates();
    seedMessages();
    seedPoints();
    seedAccountPages();
}

void DemoWorld::seedPeople(moxil::test::FakeBackend &backend)
{
    // Fills in the profile of an account the backend has created; created_at and updated_at get
    // the same timestamp, createdDaysAgo days before the start.
    const auto enrich = [this](json &user, const char *username, const char *emoji, const char *color, const char *bio,
                            int reputation, int createdDaysAgo) {
        const std::string created = isoUtc(m_now.addDays(-createdDaysAgo));
        user["username"] = username;
        user["avatar_emoji"] = emoji;
        user["avatar_color"] = color;
        user["bio"] = bio;
        user["reputation_score"] = reputation;
        user["email_verified"] = true;
        user["created_at"] = created;
        user["updated_at"] = created;
    };

    // The demo account is created first, from the demo constants; its id is kept both as
    // m_demoUserId and under the key "demo".
    auto &demo = backend.addAccount(
        QString::fromLatin1(demoEmail), QString::fromLatin1(demoPassword), QString::fromLatin1(demoName));
    m_demoUserId = demo.id;
    enrich(demo.user, "demo", "\U0001F98A", "#4ECDC4", "Exploring Tallinn one square at a time.", 340, 70);
    // The only seeded account with a badge.
    demo.user["badges"] = json::array({ "early_adopter" });
    m_people["demo"] = demo.id;

    // The people the demo user talks to can sign in too (same password), e.g. to chat from a second window.
    for (const Person &person : people) {
        // Each person gets a sign-in email built from their key, the demo password and their full
        // name; every one is dated 90 days back.
        auto &account = backend.addAccount(QStringLiteral("%1@demo.moxil.app").arg(QLatin1String(person.key)),
            QString::fromLatin1(demoPassword), QString::fromUtf8(person.name));
        enrich(account.user, person.key, person.emoji, person.color, person.bio, person.reputation, 90);
        m_people[QString::fromLatin1(person.key)] = account.id;
    }
}

void DemoWorld::seedChats()
{
    // Square ids run on across chats in seed order, so chat 11 gets 501 to 504, chat 12 gets 505
    // to 508, and so on up to 523 for chat 17.
    qint64 squareId = 501;
    for (const ChatSeed &seed : chatSeeds) {
        DemoChat chat;
        chat.id = seed.id;
        chat.name = QString::fromUtf8(seed.name);
        chat.description = QString::fromUtf8(seed.description);
        chat.icon = QString::fromUtf8(seed.icon);
        chat.color = QString::fromLatin1(seed.color);
        chat.username = QString::fromLatin1(seed.username);
        // Every seeded group chat gets type 0; the direct chat below gets 4.
        chat.type = 0;
        // The owner key must also resolve through m_people, like the member keys.
        chat.ownerId = m_people.at(QString::fromLatin1(seed.owner));
        chat.level = seed.level;
        chat.background = seed.background;
        // Every group chat starts with the same message lifetime and point fee; the direct chat
        // sets only the lifetime.
        chat.messageTtlDays = 30;
        chat.pointCreationFee = 2;
        chat.createdAt = m_now.addDays(-seed.createdDaysAgo);
        chat.unreadCount = seed.unread;
        int memberIndex = 0;
        for (const auto &[key, role] : seed.members) {
            // memberIndex moves each join date one more day after the chat's creation.
            chat.members.append(DemoMember { m_people.at(QString::fromLatin1(key)), QString::fromLatin1(role),
                chat.createdAt.addDays(memberIndex++) });
        }
        int squareIndex = 0;
        for (const auto &[latCell, lngCell] : seed.squares) {
            DemoSquare square;
            square.id = squareId++;
            square.latCell = latCell;
            square.lngCell = lngCell;
            // Defaults by position, e.g. for the second square: level 1, 40 / 2 = 20 check-ins,
            // created 3 days after the chat, last check-in 10 hours ago. The third gets 40 / 3 =
            // 13 and 15 hours. seedTerritoryStates overrides some of these.
            square.level = squareIndex == 0 ? seed.level : 1;
            square.checkinCount = 40 / (squareIndex + 1);
            square.createdAt = chat.createdAt.addDays(squareIndex * 3);
            square.lastCheckin = m_now.addSecs(-3600 * (squareIndex + 1) * 5);
            chat.squares.append(square);
            ++squareIndex;
        }
        m_chats.append(std::move(chat));
    }

    // The direct chat with Maria uses her name and colour, is owned by the demo user, and records
    // her as peerId; both people join when it is created, 20 days back.
    DemoChat direct;
    direct.id = directChatId;
    direct.name = QStringLiteral("Maria Tamm");
    direct.icon = QStringLiteral("person");
    direct.color = QStringLiteral("#FF6B6B");
    direct.type = 4;
    direct.ownerId = m_demoUserId;
    direct.messageTtlDays = 30;
    direct.createdAt = m_now.addDays(-20);
    direct.unreadCount = 1;
    direct.peerId = m_people.at(QStringLiteral("maria"));
    direct.members = { DemoMember { m_demoUserId, QStringLiteral("member"), direct.createdAt },
        DemoMember { direct.peerId, QStringLiteral("member"), direct.createdAt } };
    // Index 4 is after chats 11 to 14 and before 16, so m_chats stays in id order.
    m_chats.insert(4, std::move(direct));
}

void DemoWorld::seedTerritoryStates()
{
    // Looks up a seeded square by its cells and hands back a reference, so each cell named below
    // must be one listed in chatSeeds.
    const auto at = [this](int latCell, int lngCell) -> DemoSquare & { return *squareAt(latCell, lngCell).second; };
    // A time that many hours after the start, for attacks and immunities that are still running.
    const auto hours = [this](int count) { return m_now.addSecs(3600 * qint64(count)); };

    // Old Town Neighbours (the demo user's own chat): every level, fresh and old check-ins, one square under
    // attack by the Night Owls and one just defended.
    DemoSquare &home = at(5944, 2475);
    // Raises Old Town's main square from the seeded level 2 to 3, so together with east and the
    // two level-1 squares the chat shows every level.
    home.level = 3;
    home.checkinCount = 64;
    home.lastCheckin = m_now.addSecs(-50 * 60);
    DemoSquare &east = at(5944, 2476);
    east.level = 2;
    east.checkinCount = 21;
    east.lastCheckin = m_now.addDays(-3);
    DemoSquare &south = at(5943, 2475);
    south.level = 1;
    south.checkinCount = 9;
    south.lastCheckin = m_now.addDays(-6);
    // The Night Owls, chat 17, attack this square until 18 hours after the start.
    south.attackExpiresAt = hours(18);
    south.attackerChatId = 17;
    DemoSquare &southEast = at(5943, 2476);
    southEast.level = 1;
    southEast.checkinCount = 5;
    southEast.lastCheckin = m_now.addDays(-1);
    // Immune for 36 hours after the start.
    southEast.immunityUntil = hours(36);

    // The Night Owls: one square the Old Town attacks, one immune, one open to attack.
    DemoSquare &attacked = at(5942, 2475);
    // The reverse attack: Old Town, chat 11, attacks this Night Owls square until 8 hours after
    // the start.
    attacked.attackExpiresAt = hours(8);
    attacked.attackerChatId = 11;
    attacked.lastCheckin = m_now.addDays(-2);
    at(5942, 2474).immunityUntil = hours(48);
    at(5943, 2474).level = 2;

    // Free cells next to the Old Town that were just given up: not to be taken for a while.
    m_freeCellImmunity[{ 5945, 2477 }] = hours(20);
    m_freeCellImmunity[{ 5942, 2477 }] = hours(72);

    // The number of check-ins the demo user starts with.
    m_dailyCheckins = 3;
}

void DemoWorld::seedMessages()
{
    // Fills a chat's message list from any array of Line. Ids come from m_nextMessageId in call
    // order, so message ids run on from one chat to the next.
    const auto seed = [this](qint64 chatId, const auto &lines) {
        QList<DemoMessage> &list = m_messages[chatId];
        for (const Line &line : lines) {
            DemoMessage message;
            message.id = m_nextMessageId++;
            message.chatId = chatId;
            message.senderId = m_people.at(QString::fromLatin1(line.who));
            message.content = QString::fromUtf8(line.text);
            message.sentAt = m_now.addSecs(-60 * qint64(line.minutesAgo));
            list.append(std::move(message));
        }
    };
    seed(11, oldTownLines);
    seed(12, coffeeLines);
    seed(13, runnerLines);
    seed(14, makerLines);
    seed(directChatId, directLines);
    seed(16, sailingLines);

    // Adds reactions to the message at that index of a chat's list, the first a minute after it
    // was sent and each next one a minute later.
    const auto react
        = [this](qint64 chatId, int index, std::initializer_list<std::pair<const char *, const char *>> by) {
              DemoMessage &message = m_messages[chatId][index];
              int step = 1;
              for (const auto &[who, emoji] : by) {
                  message.reactions.append(DemoReaction { m_people.at(QString::fromLatin1(who)),
                      QString::fromUtf8(emoji), message.sentAt.addSecs(60 * step++) });
              }
          };
    // Index 0 is still the first line here: the system message below goes in later and lands after
    // it.
    m_messages[11][0].isPinned = true; // the house rules
    react(11, 5, { { "maria", "\U0001F384" }, { "jaan", "\u2764\uFE0F" }, { "demo", "\u2764\uFE0F" } });
    react(11, 17, { { "demo", "\U0001F44D" }, { "kadri", "\U0001F44D" } });
    react(11, 20, { { "sofia", "\U0001F602" } });
    react(12, 11, { { "demo", "\U0001F44D" }, { "mikk", "\U0001F525" } });
    react(13, 4, { { "demo", "\U0001F525" }, { "jaan", "\U0001F525" } });
    react(14, 16, { { "kadri", "\U0001F389" }, { "jaan", "\U0001F389" }, { "demo", "\U0001F44F" } });
    react(directChatId, 7, { { "maria", "\U0001F973" } });

    // The territory grew by a square two days ago: a system message with the event's map.
    DemoChat *oldTown = chatById(11);
    // The last square of Old Town Neighbours in seed order, cell (5943, 2476), counts as the one
    // added.
    const DemoSquare &grown = oldTown->squares.last();
    DemoMessage system;
    system.id = m_nextMessageId++;
    system.chatId = 11;
    system.senderId = m_demoUserId;
    system.type = QStringLiteral("system");
    system.content = QStringLiteral("Demo User added a square to the territory");
    // 2800 minutes back, between the lines sent 2970 and 2790 minutes before the start.
    system.sentAt = m_now.addSecs(-60 * 2800);
    system.metadata = json { { "event", "square_added" }, { "lat", grown.latitude() }, { "lng", grown.longitude() },
        { "chat_color", oldTown->color.toStdString() }, { "new_level", 1 },
        { "squares", json::array({ { { "lat", grown.latitude() }, { "lng", grown.longitude() }, { "level", 1 } } }) } };
    QList<DemoMessage> &oldTownMessages = m_messages[11];
    // Finds the first message not older than the system message and inserts before it, keeping the
    // list in time order; with the lines above it lands at index 10.
    qsizetype at = 0;
    while (at < oldTownMessages.size() && oldTownMessages[at].sentAt < system.sentAt)
        ++at;
    oldTownMessages.insert(at, std::move(system));
}

void DemoWorld::seedPoints()
{
    for (const PointSeed &seed : pointSeeds) {
        double latitude = seed.latitude;
        double longitude = seed.longitude;
        // Food-street ids take their place from the lattice; for example id 216 becomes index 5.
        if (seed.id >= firstFoodStreetPoint)
            std::tie(latitude, longitude) = foodStreetAt(int(seed.id - firstFoodStreetPoint));
        // Creation dates are spread by id: 201 % 7 = 5 gives 13 days back, and the point expires
        // 30 days after it was created.
        const QDateTime created = m_now.addDays(-int(seed.id % 7) - 8);
        json tags = json::array();
        for (const char *tag : seed.tags)
            tags.push_back(tag);
        // Turns a null text into a JSON null, so missing phone, website, hours and username are
        // stored as null.
        const auto optionalText = [](const char *text) { return text ? json(text) : json(); };
        json contacts = json::array();
        // Only points with a username get a contact, an Instagram entry with "@" put in front of
        // the username.
        if (seed.username)
            contacts.push_back(
                { { "type", "instagram" }, { "value", std::string("@") + seed.username }, { "label", "Instagram" } });
        DemoPoint point;
        point.fields = { { "id", seed.id }, { "name", seed.name }, { "description", seed.description },
            { "category", seed.category }, { "image_url", json() }, { "latitude", latitude },
            { "longitude", longitude }, { "chat_id", seed.chatId },
            { "owner_id", m_people.at(QString::fromLatin1(seed.owner)) }, { "username", optionalText(seed.username) },
            { "rating", seed.rating }, { "checkin_count", seed.checkins }, { "contacts", std::move(contacts) },
            { "created_at", isoUtc(created) }, { "expires_at", isoUtc(created.addDays(30)) }, { "emoji", seed.emoji },
            { "color", chatById(seed.chatId)->color.toStdString() }, { "phone", optionalText(seed.phone) },
            { "website", optionalText(seed.website) }, { "working_hours", optionalText(seed.hours) },
            { "auto_renew", seed.id % 2 == 1 }, { "monthly_cost", 1 }, { "renewal_cost", 1 },
            { "days_until_deletion", json() }, { "placed_at", isoUtc(created) }, { "status", "active" },
            { "tags", std::move(tags) } };
        // Kept outside the JSON fields, as its own member of the point.
        point.favoritesCount = seed.favorites;
        m_points.append(std::move(point));
    }
    // Points the demo user has marked as favourites, by point id.
    m_favorites = { 201, 204, 206 };

    // Tonight's cupping at the café, with a reward for every participant.
    const QDateTime starts = m_now.addSecs(3 * 3600);
    json participants = json::array();
    // Participants are stored as person keys, not account ids; participants_count must be changed
    // by hand when this list changes.
    for (const char *who : { "maria", "mikk", "sofia" })
        participants.push_back(who);
    m_events.append(json { { "id", 301 }, { "title", "Thursday cupping" },
        { "description",
            "Taste a Kenya, a Colombia and a Brazil natural with the baristas. Check in "
            "at the bar to get your reward." },
        { "point_id", 201 }, { "creator_id", m_people.at(QStringLiteral("sofia")) }, { "reward_per_participant", 5 },
        { "max_participants", 20 }, { "bank_balance", 85 }, { "participants_count", 3 },
        { "participants", std::move(participants) }, { "created_at", isoUtc(m_now.addDays(-2)) },
        { "starts_at", isoUtc(starts) }, { "ends_at", isoUtc(starts.addSecs(2 * 3600)) }, { "status", "upcoming" },
        { "is_chat_member", true }, { "has_participated", false } });
}

void DemoWorld::seedAccountPages()
{
    // The balance goes both into this member and into the demo account's user JSON. The eight
    // transactions below add up to it: 3 - 10 + 5 - 5 - 5 + 12 - 1 + 251 = 250.
    m_balance = 250;
    m_backend.accountById(m_demoUserId)->user["balance"] = m_balance;

    const auto ago = [this](int minutes) { return isoUtc(m_now.addSecs(-60 * qint64(minutes))); };
    const QList<DemoMessage> &oldTown = m_messages[11];
    // The system message makes Old Town's list 28 long, so size - 3 is index 25: Maria's "Yes! By
    // the tree" line. Adding or removing late lines changes which message this picks.
    const DemoMessage &reply = oldTown[oldTown.size() - 3]; // Maria's answer about the meet-up
    // Ids 401 to 407, newest first by created_at: 401 is about an hour old, 407 about 83 hours
    // old. The first three are unread.
    m_notifications = {
        { { "id", 401 }, { "type", "reply_in_chat" }, { "is_read", false }, { "created_at", isoUtc(reply.sentAt) },
            { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" }, { "message_id", std::to_string(reply.id) },
            { "actor_name", "Maria Tamm" }, { "message_preview", reply.content.toStdString() } },
        { { "id", 402 }, { "type", "square_attack" }, { "is_read", false }, { "created_at", ago(180) },
            { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" }, { "actor_name", "Kassisaba Night Owls" } },
        { { "id", 403 }, { "type", "checkin_at_point" }, { "is_read", false }, { "created_at", ago(400) },
            { "point_id", 205 }, { "point_name", "Rotermann Bakery" }, { "actor_name", "Jaan Kask" } },
        { { "id", 404 }, { "type", "commission_earned" }, { "is_read", true }, { "created_at", ago(1500) },
            { "amount", 3 }, { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" },
            { "point_name", "Kohtuotsa Viewpoint" } },
        { { "id", 405 }, { "type", "reputation_increased" }, { "is_read", true }, { "created_at", ago(2900) },
            { "reputation_score", 340 }, { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" } },
        { { "id", 406 }, { "type", "point_expiring_week" }, { "is_read", true }, { "created_at", ago(4400) },
            { "point_id", 203 }, { "point_name", "Town Hall Square" }, { "days_left", 6 } },
        { { "id", 407 }, { "type", "daily_checkin_count" }, { "is_read", true }, { "created_at", ago(5000) },
            { "point_id", 205 }, { "point_name", "Rotermann Bakery" }, { "count", 3 } },
    };

    // Builds one wallet entry dated daysAgo days before the start; a missing related id becomes a
    // JSON null.
    const auto transaction = [this](qint64 id, qint64 amount, const char *type, const char *description, int daysAgo,
                                 std::optional<qint64> related) {
        return json { { "id", id }, { "user_id", m_demoUserId }, { "amount", amount }, { "type", type },
            { "description", description }, { "timestamp", isoUtc(m_now.addDays(-daysAgo)) },
            { "related_entity_id", related ? json(*related) : json() } };
    };
    // Types as the wallet labels them, newest first.
    m_transactions = {
        transaction(601, 3, "transfer", "Commission: a point in Old Town Neighbours", 1, 11),
        transaction(602, -10, "squarePurchase", "Square added to Old Town Neighbours", 2, 11),
        transaction(603, 5, "eventReward", "Reward: Thursday cupping", 7, 301),
        transaction(604, -5, "purchase", "Point: Rotermann Bakery", 9, 205),
        transaction(605, -5, "purchase", "Point: Town Hall Square", 12, 203),
        transaction(606, 12, "referral", "Invitation reward: Lucas Meyer joined", 20, std::nullopt),
        transaction(607, -1, "chatCreation", "Chat created: Old Town Neighbours", 45, 11),
        transaction(608, 251, "robokassa", "Top-up", 46, 508),
    };
}

} // namespace moxil::devserver

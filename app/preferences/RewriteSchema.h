#pragma once

namespace zq::rewriteschema {

// Executed exactly as written; existing files keep whatever text they were created with.
inline constexpr const char* kCreateTable =
    "    CREATE TABLE IF NOT EXISTS rewrites (\n"
    "        id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "        appliedAt TEXT NOT NULL,\n"
    "        hostAppId TEXT,\n"
    "        userId TEXT NOT NULL,\n"
    "        originalText TEXT NOT NULL,\n"
    "        rewrittenText TEXT NOT NULL,\n"
    "        entryPoint TEXT,\n"
    "        captureSource TEXT,\n"
    "        writingTraits TEXT,\n"
    "        isLiked INTEGER NOT NULL DEFAULT 0\n"
    "    )";

// Every column of the table, in table order.
inline constexpr const char* kColumns[] = {
    "id",         "appliedAt",     "hostAppId",     "userId", "originalText", "rewrittenText",
    "entryPoint", "captureSource", "writingTraits", "isLiked"};

// The person's texts: a damaged row that gives either of them is worth keeping.
inline constexpr const char* kPersonsTextColumns[] = {"originalText", "rewrittenText"};
// Text columns declared NOT NULL.
inline constexpr const char* kNotNullTextColumns[] = {"userId", "originalText", "rewrittenText"};

// The index the store keeps on appliedAt for its listings. It holds every row's id, so where the
// table's own pages are damaged it still tells which ids there were.
inline constexpr const char* kListingIndex = "rewrites_appliedAt";

}  // namespace zq::rewriteschema

#pragma once
// The ranking server's addresses after its base address, written once for the game that calls them and the
// server that answers them.
#include <string_view>

namespace ranking {

inline constexpr char kWritePath[] = "/app/padrank/W_padrank.php";
inline constexpr char kReadPath[] = "/app/padrank/R_padrank.php";
// A round ticket for the round about to start (a form post; the reply is the ticket).
inline constexpr char kTicketPath[] = "/app/padrank/T_padrank.php";
// The recording of a board row, to watch that round (a form post naming the list, the row and what it shows).
inline constexpr char kWatchPath[] = "/app/padrank/V_padrank.php";
// A level board entry is a GET of kLevelFolder + script + ".php?NAME=SECONDS".
inline constexpr char kLevelFolder[] = "/app/qorv/";

// The level board a round that reached `level` writes to; empty below level 7.
constexpr std::string_view levelScript(int level) {
    return level >= 10 ? "web" : level == 9 ? "web8" : level == 8 ? "web7" : level == 7 ? "web6" : "";
}

// One of the level boards' scripts.
constexpr bool isLevelScript(std::string_view script) {
    return script == "web6" || script == "web7" || script == "web8" || script == "web";
}

}  // namespace ranking

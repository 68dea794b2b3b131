// The choice between printer and screen that every score table goes through.
#pragma once

#include <string>

#include "grading/score_table.h"

namespace reports {

// The framed choice screen: each non-empty text centred on its row, "Printer or
// Screen?" on row 12, and where the print goes when it goes to a file.
void AskPrinterOrScreen(const std::string& first, int firstRow, const std::string& second,
                        int secondRow);
// The answer P: the table printed (the view buffer no longer holds it).
void PrintOfferedTable(const grading::ScoreTable& scores, const grading::ScoreColumn& averages);
// Offers printer or screen for a score table and its averages-or-totals column; on S
// the view buffer is rendered again first when `rebuild` is set.
void OfferReport(const grading::ScoreTable& scores, const grading::ScoreColumn& averages,
                 bool rebuild);

}  // namespace reports

namespace grading {

// The SAT-type conversion (mean 500, standard deviation 100) of the table that
// ScoreMode names, and its report (main menu S, weights menu S).
void ConvertScores();

}  // namespace grading

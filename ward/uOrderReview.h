#pragma once
// The pharmacist's review of ward request lines without a window: the claim an open review window holds
// on the unreviewed lines of its pharmacy, the review mark on a patient's or a ward's lines, and the
// drug-use screening of the lines shown.

#include <QList>
#include <QString>
#include <optional>

class Database;

// A review window's claim and marks. Each statement group ends with "commit"; a failure sends "Rollback"
// and answers the error text (the window shows it), having written nothing.
class TOrderReview
{
public:
    explicit TOrderReview(qint64 pharmacyNo, Database* db = nullptr);

    // The marker of SQ_TEMP_SHSJ00 that this review claims its lines with; empty before Claim.
    const QString& Marker() const { return marker_; }

    // Draws the marker and claims the unreviewed lines of the pharmacy no window has claimed.
    std::optional<QString> Claim();
    // Turns the lines still claimed by this marker back to unclaimed.
    std::optional<QString> Release();

    // The review result on every unreviewed line of the patient's stay in the ward (stayId empty: of the
    // whole ward), whichever window claimed them: reviewer, result 1 passed or 2 failed, today's date
    // and time, and THBZ00 '4' when the failed lines go back to the ward.
    std::optional<QString> Review(
        const QString& stayId, const QString& wardNo, int result, bool returned, int reviewerNo);

private:
    qint64 pharmacyNo_;
    Database* db_;
    QString marker_;
};

// One request line shown in the review window.
struct TReviewLine
{
    QString RequestNo; // YPQLPC
    QString OrderId; // YZID00
};

// The drug-use screening of the review window through the rational-drug-use client. Mode is the system
// parameter YF_SFSYPASSXT: "N" screens nothing, "Y" sends the patient and the lines, any other value only
// the lines. Client failures are ignored.
class TOrderScreening
{
public:
    explicit TOrderScreening(const QString& mode);

    // The client answers ready ("0" to its state call) and the mode lets lines through.
    bool LinesEnabled() const;
    // Command 402 and the patient record of the stay (mode "Y" and a ready client only).
    void SendPatient(const QString& stayId) const;
    // Orders numbered 1, 2 … in the lines' order, each sent once with all its order lines, then the
    // command; after 1, 2, 3, 33 or 34 each order's first line takes the order's warning level + 1 in
    // TSYS00, committed. Answers the error text of a failed store, which was rolled back.
    std::optional<QString> ScreenLines(const QList<TReviewLine>& lines, int command) const;

private:
    void SendOrder(const QString& orderId, int orderNumber) const;
    QString mode_;
};

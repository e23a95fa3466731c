// The plans, pending payments and payment status answers as the plan selection and the payment
// dialogs read and draw them. Input: an answer's JSON body (each reader takes the same one).
#include "FuzzSupport.h"

#include "model/NoteRecords.h"
#include "model/PlanRecords.h"
#include "screens/plans/PaymentDialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<Json> body = fuzz::parsed(fuzz::bytes(data, size));
    if (!body)
        return 0;
    (void)json::isTrue(*body, "success");
    fuzz::refusing([&] { (void)json::textOr(*body, "message", QString()); });
    fuzz::refusing([&] {
        for (const Json& plan : plans::readPlans(*body)) {
            (void)plans::planId(plan);
            (void)plans::planName(plan);
            (void)plans::priceText(plans::planPrice(plan));
            (void)plans::isFree(plan);
            (void)plans::isRecommended(plan);
            (void)plans::featureTexts(plan);
        }
    });
    fuzz::refusing([&] {
        for (const Json& payment : plans::readPendingPayments(*body)) {
            (void)plans::statusLook(payment);
            for (const char* key : {"plan_name", "status_text", "amount", "created_at", "payment_id"})
                (void)notes::fieldText(payment, key, QStringLiteral("-"));
        }
    });
    fuzz::refusing([&] { const PaymentStatusDialog status(plans::readPaymentStatus(*body)); });
    return 0;
}

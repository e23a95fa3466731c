// The service's tag suggestions and summary for the body of a new note.
#include "AiDialogs.h"
#include "CreateNoteScreen.h"
#include "api/ReadError.h"
#include "api/Requests.h"
#include "app/Navigator.h"
#include "base/Logging.h"

namespace {

// A list of texts, as the suggestions must be; ReadError otherwise.
QStringList suggestedTags(const Json& body)
{
    // The data map is required, so its absence is an error, while missing or null tags are just an
    // empty list.
    const Json* data = json::member(body, "data");
    if (!data || !data->is_object())
        throw ReadError(QStringLiteral("data is not a map"));
    const Json* tags = json::member(*data, "tags");
    QStringList list;
    if (!tags || tags->is_null())
        return list;
    if (!tags->is_array())
        throw ReadError(QStringLiteral("tags is not a list"));
    // One entry of another kind refuses the whole list: ["iş", 5] throws, and no dialog opens with
    // half of the suggestions.
    for (const Json& tag : *tags) {
        if (!tag.is_string())
            throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'String' in tags")
                                .arg(QString::fromLatin1(tag.type_name())));
        list.append(json::toQString(tag));
    }
    return list;
}

// The summary text, or nothing when the answer has none; ReadError for one of another kind.
std::optional<QString> summaryOf(const Json& body)
{
    const Json* data = json::member(body, "data");
    // Missing data counts as no summary here, whereas suggestedTags throws for it.
    const Json* summary = data ? json::member(*data, "summary") : nullptr;
    if (!summary || summary->is_null())
        return std::nullopt;
    if (!summary->is_string())
        throw ReadError(QStringLiteral("type '%1' is not a subtype of type 'String' (summary)")
                            .arg(QString::fromLatin1(summary->type_name())));
    return json::toQString(*summary);
}

} // namespace

// Shared path of both AI requests. `refusal` is shown when a 200 answer reports no success and
// brings no message of its own, and `errorPrefix` goes before transport and reading errors.
// `onSuccess` may throw ReadError, because it is called inside the try below.
void CreateNoteScreen::sendAi(const QString& path, const QString& refusal, const QString& errorPrefix,
                              std::function<void(const Json&)> onSuccess)
{
    // Busy lasts until the answer has been handled. It keeps a second AI request out and makes
    // startCreation leave the sending of the note to the end of this handler.
    setBusy(true);
    // The text is taken now; what is typed while waiting is not part of the request.
    const Json body{{"content", m_bodyText.toStdString()}};
    HttpRequest request = api::request("POST", api::url(ApiConfig::apiBaseUrl(), path),
                                       ApiConfig::getHeaders(m_sessionCookie), body);
    request.storesNothing = true;
    m_context.http->send(
        request, this,
        [this, refusal, errorPrefix, onSuccess = std::move(onSuccess)](const HttpResponse& response) {
            try {
                if (response.failed())
                    throw ReadError::failure(response.transportError);
                // Any other status gets one fixed text, and its body is not read.
                if (response.status != 200) {
                    _showMessage(QStringLiteral("AI servisi şu anda kullanılamıyor"));
                } else {
                    const Json answer = api::parseBody(response);
                    if (json::requireBool(answer, "success"))
                        onSuccess(answer);
                    else
                        _showMessage(json::textOr(answer, "message", refusal));
                }
            } catch (const ReadError& error) {
                _showMessage(errorPrefix + api::shownText(error, lcNotes));
            }
            // A dialog opened above is already showing: the buttons come back behind it.
            setBusy(false);
            // A save asked for meanwhile goes now.
            if (m_creating)
                beginCreation();
        });
}

void CreateNoteScreen::_generateTags()
{
    if (m_bodyText.isEmpty()) {
        _showMessage(QStringLiteral("Etiket önerisi için önce içerik yazın"));
        return;
    }
    // An empty body is explained to the user, but a request made while busy is dropped without a
    // word.
    if (m_isBusy)
        return;
    sendAi(QStringLiteral("/ai/suggest-tags"), QStringLiteral("Etiket önerisi oluşturulamadı"),
           QStringLiteral("Etiket önerisi hatası: "), [this](const Json& answer) {
               // A ReadError from here reaches the catch in sendAi and is shown behind the prefix
               // given above.
               const QStringList tags = suggestedTags(answer);
               if (tags.isEmpty())
                   _showMessage(QStringLiteral("Bu içerik için etiket önerisi bulunamadı"));
               else
                   m_context.navigator->showDialog(new TagSuggestionsDialog(this, tags), true, this);
           });
}

void CreateNoteScreen::_generateSummary()
{
    if (m_bodyText.isEmpty()) {
        _showMessage(QStringLiteral("Özet oluşturmak için önce içerik yazın"));
        return;
    }
    if (m_isBusy)
        return;
    sendAi(QStringLiteral("/ai/generate-summary"), QStringLiteral("Özet oluşturulamadı"),
           QStringLiteral("Özet oluşturma hatası: "), [this](const Json& answer) {
               // A missing summary still opens the dialog, which then shows its placeholder; only
               // a summary of another kind throws, and then no dialog is made.
               m_context.navigator->showDialog(new SummaryDialog(this, summaryOf(answer)), true, this);
           });
}

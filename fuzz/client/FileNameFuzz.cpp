// The download's file name: the name the record gives, else the content-disposition header's, else
// the address's last segment, then only a safe last path piece. Input: one byte telling which of the
// name and the header are present (bits 0 and 1), then the name, the header value and the address,
// each up to a line break.
#include "FuzzSupport.h"

#include "screens/notes/AttachmentDownload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t present = data[0];
    const auto [name, afterName] = fuzz::firstLine(fuzz::bytes(data + 1, size - 1));
    const auto [disposition, address] = fuzz::firstLine(afterName);

    const std::optional<QString> givenName =
        present & 1 ? std::optional<QString>(QString::fromUtf8(name)) : std::nullopt;
    const std::optional<QByteArray> header =
        present & 2 ? std::optional<QByteArray>(disposition) : std::nullopt;
    const Expected<QString> chosen =
        AttachmentDownload::chooseFileName(givenName, header, QString::fromUtf8(address));
    if (chosen) {
        // A chosen name is one path piece that names a file.
        const QString& file = chosen.value();
        if (file.isEmpty() || file == QLatin1String(".") || file == QLatin1String("..") ||
            file.contains(QLatin1Char('/')) || file.contains(QLatin1Char('\\')) || file.contains(QChar(0)))
            __builtin_trap();
    }
    return 0;
}

import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Velmor

Page {
    id: root
    required property SettingsScreen screen
    background: Rectangle { color: Theme.screenBackground }

    header: TitleBar {
        title: root.screen.heading
        onBack: root.screen._close()
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        contentWidth: width
        contentHeight: sections.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: sections
            x: (scroll.width - width) / 2
            y: 24
            objectName: "content"
            width: Math.min(PlatformHelper.contentWidth, scroll.width - 48)
            spacing: 20

            SectionCard {
                Layout.fillWidth: true
                title: "Genel"
                SwitchRow {
                    Layout.fillWidth: true
                    title: "Bildirimler"
                    subtitle: "Uygulama bildirimlerini etkinleştir"
                    checked: root.screen.notificationsEnabled
                    onToggled: value => root.screen.notificationsEnabled = value
                }
                Divider {}
                SwitchRow {
                    Layout.fillWidth: true
                    title: "Karanlık Mod"
                    subtitle: "Karanlık temayı kullan"
                    checked: root.screen.darkModeEnabled
                    onToggled: value => root.screen.darkModeEnabled = value
                }
                Divider {}
                SwitchRow {
                    Layout.fillWidth: true
                    title: "Otomatik Kaydetme"
                    subtitle: "Notları 3 saniye sonra otomatik kaydet"
                    checked: root.screen.autoSaveEnabled
                    onToggled: value => root.screen._setAutoSave(value)
                }
                Divider {}
                SwitchRow {
                    Layout.fillWidth: true
                    objectName: "spellCheckRow"
                    title: "Yazım Denetimi"
                    subtitle: "Notlardaki Türkçe yazım hatalarının altını çiz"
                    checked: Spelling.enabled
                    onToggled: value => Spelling.enabled = value
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "Dil ve Bölge"
                OptionRow {
                    Layout.fillWidth: true
                    title: "Dil"
                    value: root.screen.selectedLanguage
                    onClicked: root.screen._showLanguageDialog()
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "Güvenlik"
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "lock"
                    title: "Şifre Değiştir"
                    subtitle: "Hesap şifrenizi güncelleyin"
                    onClicked: root.screen._showPasswordChangeDialog()
                }
                Divider {}
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "security"
                    title: "İki Faktörlü Kimlik Doğrulama"
                    subtitle: "Hesabınızı daha güvenli hale getirin"
                    onClicked: root.screen._showComingSoonMessage()
                }
            }

            SectionCard {
                Layout.fillWidth: true
                title: "Veri Yönetimi"
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "download"
                    title: "Verileri Dışa Aktar"
                    subtitle: "Notlarınızı yedekleyin"
                    onClicked: root.screen._showComingSoonMessage()
                }
                Divider {}
                OptionRow {
                    Layout.fillWidth: true
                    iconName: "pause_circle_outline"
                    title: "Hesabı Deaktif Et"
                    subtitle: "Hesabınızı geçici olarak pasif hale getirin"
                    onClicked: root.screen._showDeactivateAccountDialog()
                }
            }
        }
    }
}

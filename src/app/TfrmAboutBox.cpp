#include "TfrmAboutBox.h"

#include "app/VersionPrograma.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace peln {

TfrmAboutBox::TfrmAboutBox(Modo modo, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , lblWait(new QLabel(QStringLiteral("Por Favor Espere..."), this))
    , mVersion(new QPlainTextEdit(this))
    , OKButton(new QPushButton(QStringLiteral("OK"), this))
    , TmrUnload(new QTimer(this))
{
    setObjectName(QStringLiteral("frmAboutBox"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setFixedWidth(420);

    auto* icono = new QLabel(this);
    icono->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(48, 48));
    auto* producto
        = new QLabel(QStringLiteral("<b>PEL-NOR+AX</b><br>Modelo de costos de la red telefónica fija"), this);
    producto->setAlignment(Qt::AlignCenter);
    auto* institucion = new QLabel(QStringLiteral("Herramienta computacional de la autoridad de regulación"), this);
    institucion->setAlignment(Qt::AlignCenter);
    auto* panel = new QHBoxLayout;
    panel->addWidget(icono);
    auto* textos = new QVBoxLayout;
    textos->addWidget(producto);
    textos->addWidget(institucion);
    panel->addLayout(textos, 1);

    mVersion->setReadOnly(true);
    mVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    OKButton->setDefault(true);
    OKButton->hide();

    auto* capa = new QVBoxLayout(this);
    capa->addWidget(lblWait);
    capa->addLayout(panel);
    capa->addWidget(mVersion, 1);
    capa->addWidget(OKButton, 0, Qt::AlignHCenter);

    TmrUnload->setInterval(MilisegundosPresentacion);
    TmrUnload->setSingleShot(true);
    connect(TmrUnload, &QTimer::timeout, this, &TfrmAboutBox::TmrUnloadTimer);
    connect(OKButton, &QPushButton::clicked, this, &TfrmAboutBox::OKButtonClick);

    FormCreate();
    if (modo == Modo::Referencia) {
        OKButton->show();
        lblWait->hide();
        mVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        setFixedHeight(AltoReferencia);
    } else {
        // The splash says what starts and its version in words; the version block's keys are
        // for the help menu's box.
        mVersion->hide();
        auto* numero = new QLabel(QStringLiteral("Versión %1").arg(QString::fromUtf8(version::ProductVersion)), this);
        numero->setObjectName(QStringLiteral("lblVersion"));
        numero->setAlignment(Qt::AlignCenter);
        capa->insertWidget(capa->indexOf(mVersion), numero);
        setFixedHeight(sizeHint().height());
        TmrUnload->start();
    }
}

TfrmAboutBox::Valores TfrmAboutBox::ValoresVersion()
{
    using namespace version;
    return {{QStringLiteral("CompanyName"), QString::fromUtf8(CompanyName)},
        {QStringLiteral("FileDescription"), QString::fromUtf8(FileDescription)},
        {QStringLiteral("FileVersion"), QString::fromUtf8(FileVersion)},
        {QStringLiteral("InternalName"), QString::fromUtf8(InternalName)},
        {QStringLiteral("LegalCopyright"), QString::fromUtf8(LegalCopyright)},
        {QStringLiteral("LegalTradeMarks"), QString::fromUtf8(LegalTradeMarks)},
        {QStringLiteral("OriginalFileName"), QString::fromUtf8(OriginalFileName)},
        {QStringLiteral("ProductName"), QString::fromUtf8(ProductName)},
        {QStringLiteral("ProductVersion"), QString::fromUtf8(ProductVersion)},
        {QStringLiteral("Comments"), QString::fromUtf8(Comments)}};
}

QStringList TfrmAboutBox::LineasVersion(const Valores& valores)
{
    // The block's size: every key and value that exists, as stored.
    qsizetype tamano = 0;
    for (const auto& [clave, valor] : valores)
        if (!valor.isEmpty())
            tamano += clave.toUtf8().size() + valor.toUtf8().size() + 2;
    if (tamano == 0)
        return {QStringLiteral("No Hay Informacíon Disponible")};
    QStringList lineas{QStringLiteral("VersionInfoSize = ") + QString::number(tamano)};
    for (const auto& [clave, valor] : valores)
        if (!valor.isEmpty())
            lineas << clave + QStringLiteral(" = ") + valor;
    return lineas;
}

void TfrmAboutBox::FormCreate()
{
    mVersion->setPlainText(LineasVersion(ValoresVersion()).join(u'\n'));
}

void TfrmAboutBox::OKButtonClick()
{
    accept();
}

void TfrmAboutBox::TmrUnloadTimer()
{
    TmrUnload->stop();
    accept();
}

} // namespace peln

#pragma once
// The five parameter inspectors (switching, outside plant, traffic, transmission and
// capex-opex): one subject's columns of the current scenario's Parametros row as a
// two-column property grid, caption on the left and a data-aware editor on the right,
// with a navigator (edit, post, cancel, refresh), help and "&Salir".

#include "data/DataSet.h"
#include "data/windows/VentanaMdi.h"

#include <QPointer>

#include <vector>

class QPushButton;
class QTableWidget;

namespace peln {

class Navegador;

enum class EditorParametro {
    Texto,
    Numero,
    SiNo, // "NO" 0, "SI" 1
    Tecnologia, // "SDH" or "PDH", stored as shown
    ModoTrafico, // look-up over the traffic modes
};

struct FilaParametro {
    QString columna;
    QString titulo;
    bool soloLectura = false;
    EditorParametro editor = EditorParametro::Numero;
};

struct DefinicionInspector {
    QString clase; // "TParamCXForm"
    QString titulo;
    QString temaAyuda; // empty: "&Ayuda" does nothing
    int numero = 1; // MainData.Parametros1 ... Parametros5
    int anchoTitulos = 270;
    bool navegadorAvanzado = false;
    std::vector<FilaParametro> filas;
};

// The five inspectors, switching first; the one of a class name, or null.
const std::vector<DefinicionInspector>& InspectoresParametros();
const DefinicionInspector* BuscarInspector(const QString& clase);

class InspectorParametros : public VentanaMdi {
    Q_OBJECT
public:
    InspectorParametros(UntUtilities& kit, const DefinicionInspector& definicion, QWidget* parent = nullptr);
    ~InspectorParametros() override;

    const DefinicionInspector& Definicion() const { return m_def; }
    DataSet& Datos() const { return *m_ds; }
    // The editor of a column's row; null when the inspector has no such row.
    QWidget* Editor(const QString& columna) const;

    QTableWidget* wwDataInspector1;
    Navegador* DBEditBtns;
    QPushButton* bbAyuda;
    QPushButton* bbSalir;

    bool eventFilter(QObject* objeto, QEvent* evento) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();

    DefinicionInspector m_def;
    QPointer<DataSet> m_ds;
};

} // namespace peln

/* Puts TPanelBase between QWidget and TPanelForm, which is a widget only indirectly. */
class TPanelBase : public QWidget
{
};
class TPanelForm : public TPanelBase
{
};

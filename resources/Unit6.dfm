// The saver window's design values: the form, then its components in paint order (bottom
// first). Handlers name methods TForm6 publishes.
object Form6: TForm6
  Left = 0
  Top = 0
  ClientWidth = 1920
  ClientHeight = 1080
  BorderStyle = bsNone
  WindowState = wsMaximized
  Color = clWhite
  Caption = 'Form6'
  OnCreate = FormCreate
  OnActivate = FormActivate
  OnKeyDown = FormKeyDown
  OnClose = FormClose
  object Image1: TImage
    Left = 0
    Top = 0
    Width = 50
    Height = 50
    AutoSize = True
    Stretch = True
  end
  object Image2: TImage
    Left = 0
    Top = 0
    Width = 233
    Height = 169
    Center = True
    Stretch = True
    Visible = False
    Picture = 'Preview.png'
  end
  object Label1: TLabel
    Left = 944
    Top = 536
    Width = 3
    Height = 13
    Caption = ''
    Transparent = True
    OnMouseLeave = Label1MouseLeave
  end
  object Timer1: TTimer
    Enabled = True
    Interval = 1000
    OnTimer = Timer1Timer
  end
end

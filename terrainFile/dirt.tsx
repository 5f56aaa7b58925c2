<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="dirt" tilewidth="8" tileheight="8" tilecount="100" columns="10">
 <image source="../art/terrain/dirt.png" width="80" height="80"/>
</tileset>
